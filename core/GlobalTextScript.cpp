#include "core/GlobalTextScript.h"

#include "core/LangManager.h"
#include "kit/Label.h"

void GlobalTextScript::Prepare() {
  if (m_bPrepared) return;
  m_bPrepared = true;
  m_Label = gameObject().GetComponent<kit::Label>();
  if (m_Label && TextID >= 0) {
    if (LangManager::Manager) LangManager::Manager->AddLangChangeEvent(this, &GlobalTextScript::OnSetText, "OnSetText");
    OnSetTextLabel(m_Label);
  }
}

void GlobalTextScript::Start() {
  Prepare();
  SetEnabled(false);
}

std::string GlobalTextScript::ReplaceLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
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
