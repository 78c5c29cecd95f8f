#pragma once
// The two stage loaders: one text per stage ("level/001" ... "level/999") or one table
// ("table/stage_info"). Both stop at the first invalid stage and log what was wrong with it.
#include <string_view>
#include <vector>

#include "stage/StageInfo.h"

// Splits a stage text at every ',', tab, carriage return and line feed, keeping empty pieces.
// `out` is cleared first and keeps its capacity; the pieces point into `text`.
void SplitStageValues(std::string_view text, std::vector<std::string_view>& out);

// Reads "level/{0:D3}" for n = 1, 2, ... 999 until the first missing file (silently) or invalid
// stage (logged). `out` is replaced by the stages read; returns their count.
int LoadStagesSeparate(std::vector<StageInfo>& out);

// Reads the table "table/stage_info"; a missing table logs "Load Error : stage" as an error.
// `out` is replaced by the stages read; returns their count.
int LoadStagesMerged(std::vector<StageInfo>& out);

// Reads a table text: everything up to and including the first line that starts with '#' is
// skipped, then one stage per line; lines starting with '#' are comments; an empty line or the
// end of the text ends the table; an invalid stage ends it too (logged with `source` and the
// line number). `out` is replaced by the stages read; returns their count.
int ParseStageTable(std::string_view text, std::vector<StageInfo>& out,
                    std::string_view source = "table/stage_info");

// Reads one stage text (a per-stage file) with `scratch` as the buffer of values; on failure
// stage.LoadError() says what was wrong.
bool ParseStageText(std::string_view text, StageInfo& stage, std::vector<std::string_view>& scratch);
