/*
 * Defines the special members where Physics.h is included, since deleting the owned ContactSystem
 * needs its full type.
 */
#include "stage/PlayFieldObjects.h"

#include "engine/Physics.h"

namespace ringsip {

PlayField::PlayField() = default;
PlayField::PlayField(PlayField&&) noexcept = default;
PlayField& PlayField::operator=(PlayField&&) noexcept = default;
PlayField::~PlayField() = default;

}  // namespace ringsip
