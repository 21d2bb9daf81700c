/*
 * Keeps a list of pages in tab order and the index of the one shown, in step with a native tab
 * control when there is one. Pages join and leave through SetPageControl, which hands the work to
 * AddPage and RemovePage. With a peer, a change of page is asked of the native tabs and recorded
 * when they report it back; without one, the index is worked out here. Lookups go through
 * PageIndex, so the list must change before the native tabs are told.
 */
#include "platform/gui/ComCtrls.h"

#include <algorithm>
#include <utility>

TTabSheet::TTabSheet(TComponent* AOwner) : TControl(AOwner, TParentLater{}) {}

TTabSheet::~TTabSheet() {
  SetPageControl(nullptr);
}

void TTabSheet::SetPageControl(TPageControl* controle) {
  // FPageControl must still name the old control here, because RemovePage finds the page through
  // PageIndex, which reads it.
  if (FPageControl) FPageControl->RemovePage(*this);
  FPageControl = controle;
  if (FPageControl) FPageControl->AddPage(*this);
}

void TTabSheet::SetCaption(const String& valor) {
  FCaption = valor;
  const int indice = PageIndex();
  if (indice >= 0 && FPageControl->Peer()) FPageControl->PagesPeer()->SetPageCaption(indice, valor);
}

int TTabSheet::PageIndex() const {
  if (!FPageControl) return -1;
  const auto& paginas = FPageControl->FPages;
  const auto it = std::find(paginas.begin(), paginas.end(), this);
  return it == paginas.end() ? -1 : int(it - paginas.begin());
}

void TTabSheet::SetPageIndex(int Value) {
  const int atual = PageIndex();
  if (atual < 0) return;
  const int destino = std::clamp(Value, 0, FPageControl->PageCount() - 1);
  if (destino == atual) return;
  auto& paginas = FPageControl->FPages;
  const int ativa = FPageControl->FActivePageIndex;
  TTabSheet* mostrada = FPageControl->Pages(ativa);
  paginas.erase(paginas.begin() + atual);
  paginas.insert(paginas.begin() + destino, this);
  // The index follows the page shown, not the place: with A, B, C and A shown, moving A to 2 gives
  // B, C, A and index 2. A report of 2 from the peer then changes nothing and OnChange stays
  // quiet.
  if (mostrada) FPageControl->FActivePageIndex = mostrada->PageIndex();
  if (FPageControl->Peer()) FPageControl->PagesPeer()->MovePage(atual, destino);
}

void TTabSheet::SetProperty(const String& Name, const TPropertyValue& Value) {
  if (Name == u"Caption") return SetCaption(Value.AsString());
  if (Name == u"PageIndex") return SetPageIndex(Value.AsInteger());
  TControl::SetProperty(Name, Value);
}

void TTabSheet::SetParentComponent(TComponent* Value) {
  auto* paginas = dynamic_cast<TPageControl*>(Value);
  if (!paginas) throw EInvalidOperation(String(u"uma página só pode estar num controle de páginas"));
  SetPageControl(paginas);
}

TPageControl::TPageControl(TControl* AParent) : TPageControl(nullptr, AParent) {}

TPageControl::TPageControl(TComponent* AOwner, TControl* AParent) : TControl(AOwner, TParentLater{}) {
  // Called here and not in the base constructor, where the virtual CreatePeer would still make a
  // plain container.
  SetParent(AParent);
}

TPageControl::~TPageControl() {
  // Pages belong to their owner; they only leave the tabs here, telling no one.
  OnChange = TNotifyEvent();
  while (!FPages.empty()) FPages.back()->SetPageControl(nullptr);
  DestroyPeerTree();
}

std::unique_ptr<IControlPeer> TPageControl::CreatePeer(IWinControlPeer& Parent) {
  return CreatePageControlPeer(Parent, *this);
}

// The pages go in in their order; the native tabs then show the page shown here.
void TPageControl::CreateChildPeers() {
  // Saved first, since the reports that come while pages are inserted overwrite FActivePageIndex.
  const int ativa = FActivePageIndex;
  for (TTabSheet* pagina : FPages) ShowPage(*pagina);
  if (ativa >= 0) PagesPeer()->SetActivePage(ativa);
}

TTabSheet* TPageControl::Pages(int indice) const {
  return indice >= 0 && indice < PageCount() ? FPages[std::size_t(indice)] : nullptr;
}

void TPageControl::AddPage(TTabSheet& Pagina) {
  FPages.push_back(&Pagina);
  // Only links: SetParent would also make the page's peer, which ShowPage does together with its
  // tab.
  Pagina.LinkParent(this);
  if (Peer())
    ShowPage(Pagina);
  else if (FActivePageIndex < 0)
    FActivePageIndex = 0;
}

// The native tabs report the page they show then.
void TPageControl::ShowPage(TTabSheet& Pagina) {
  Pagina.CreatePeerTree(*WinPeer());
  PagesPeer()->InsertPage(Pagina.PageIndex(), *Pagina.WinPeer(), Pagina.FCaption);
}

void TPageControl::RemovePage(TTabSheet& Pagina) {
  const int indice = Pagina.PageIndex();
  if (indice < 0) return;
  FPages.erase(FPages.begin() + indice);
  if (Peer() && Pagina.Peer()) {
    PagesPeer()->RemovePage(indice);
  } else if (indice < FActivePageIndex || FActivePageIndex >= PageCount()) {
    // Without native tabs the index is corrected by hand: of three pages with 2 shown, removing 0
    // gives min(2, 2) - 1 = 1, the same page; removing the last page left gives -1.
    FActivePageIndex = std::min(FActivePageIndex, PageCount()) - 1;
    if (FActivePageIndex < 0 && PageCount() > 0) FActivePageIndex = 0;
  }
  Pagina.DestroyPeerTree();
  Pagina.LinkParent(nullptr);
}

void TPageControl::SetActivePage(TTabSheet* pagina) {
  if (pagina && pagina->PageControl() == this) SetActivePageIndex(pagina->PageIndex());
}

void TPageControl::SetActivePageIndex(int indice) {
  if (IsLoading()) {
    FActivePageIndexPendente = indice;
    return;
  }
  if (indice < 0 || indice >= PageCount()) return;
  // FActivePageIndex is left alone here when there is a peer; PeerPageChanged sets it.
  if (Peer())
    PagesPeer()->SetActivePage(indice);
  else
    ActivePageChanged(indice);
}

void TPageControl::PeerPageChanged(int Index) noexcept {
  ActivePageChanged(Index);
}

void TPageControl::ActivePageChanged(int Indice) {
  if (Indice == FActivePageIndex) return;
  FActivePageIndex = Indice;
  Guard([this] { OnChange(this); });
}

void TPageControl::SetProperty(const String& Name, const TPropertyValue& Value) {
  if (Name == u"ActivePageIndex") return SetActivePageIndex(Value.AsInteger());
  TControl::SetProperty(Name, Value);
}

void TPageControl::Loaded() {
  TControl::Loaded();
  // The base goes first: while IsLoading() held, SetActivePageIndex would only store the index
  // again.
  if (FActivePageIndexPendente >= 0) SetActivePageIndex(std::exchange(FActivePageIndexPendente, -1));
}
