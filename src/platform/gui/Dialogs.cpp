/*
 * Normalizes the arguments of the modal dialogs, splitting filter text into pairs, and hands them
 * to the backend's peer functions, which show the dialogs.
 */
#include "platform/gui/Dialogs.h"

#include "platform/gui/DialogsPeer.h"

#include <algorithm>

bool InputQuery(const String& ACaption, const String& APrompt, String& Value, int MaxLength) {
  // A negative limit becomes 0, meaning no limit.
  return PeerInputQuery(ACaption, APrompt, Value, std::max(MaxLength, 0));
}

bool PromptForFileName(String& AFileName, const String& AFilter, const String& ATitle, const String& AInitialDir) {
  return PeerPromptForFileName(AFileName, FileFiltersOf(AFilter), ATitle, AInitialDir);
}

std::vector<TFileFilter> FileFiltersOf(const String& Filter) {
  std::vector<TFileFilter> filtros;
  if (Filter.IsEmpty()) return filtros;
  const TStringDynArray partes = Filter.Split(u'|');
  // Needs both halves of a pair: "A|*.a|B" yields only A with "*.a", and B is dropped.
  for (std::size_t i = 0; i + 1 < partes.size(); i += 2) filtros.push_back({partes[i], partes[i + 1]});
  return filtros;
}

String MessageBoxTitle(TMsgDlgType Type) {
  switch (Type) {
    case TMsgDlgType::mtWarning: return u"Aviso";
    case TMsgDlgType::mtInformation: return u"Informação";
    case TMsgDlgType::mtConfirmation: return u"Confirmação";
    case TMsgDlgType::mtError: break;
  }
  return u"Erro";
}
