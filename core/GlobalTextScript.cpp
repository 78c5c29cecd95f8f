#include "core/GlobalTextScript.h"

#include "core/LangManager.h"
#include "kit/Label.h"

void GlobalTextScript::Prepare() {
  if (m_bPrepared) return;
  m_Label = gameObject().GetComponent<kit::Label>();
  // Without a text yet (one chosen when its panel opens) or a language manager, the start looks
  // again.
  if (!m_Label || TextID < 0 || !LangManager::Manager) return;
  m_bPrepared = true;
  LangManager::Manager->AddLangChangeEvent(this, &GlobalTextScript::OnSetText, "OnSetText");
  OnSetTextLabel(m_Label);
}

void GlobalTextScript::Start() {
  Prepare();
  // A label with a text and no language manager is still filled once.
  if (!m_bPrepared && m_Label && TextID >= 0) OnSetTextLabel(m_Label);
  SetEnabled(false);
}

std::string GlobalTextScript::ReplaceLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A lone backslash, or one that ends the text, is copied as it is.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

void GlobalTextScript::OnSetTextLabel(kit::Label* label) {
  if (!label) return;
  label->SetText(ReplaceLineBreaks(LangManager::GetString(TextID)));
}

void GlobalTextScript::OnSetText() {
  if (m_Label) OnSetTextLabel(m_Label);
}
