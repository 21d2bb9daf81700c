// The picture control: shows a stored picture at its natural size from its top-left corner,
// clipped to the control. Nothing is scaled, except that a resource picture with a companion at
// twice the resolution ("name@2x.ext") shows that one on a screen of a device pixel ratio above 1.
#pragma once

#include "platform/gui/GraphicControls.h"
#include "platform/gui/GraphicsPeer.h"

#include <memory>

class TImage : public TGraphicControl {
public:
  explicit TImage(TComponent* AOwner, TControl* AParent = nullptr);
  // Without an owner yet: a form reading its description adopts it.
  explicit TImage(TControl* AParent);

  // The picture's pixels (empty when there is none), shared: assigning them copies none. Asking
  // for them decodes a resource picture that is still waiting to be shown. The pixels are read,
  // never drawn on, through the control.
  TPixelView Picture() const;
  void SetPicture(std::shared_ptr<IPixelStorage> valor);

  // Reads the picture from a file, afresh each time; raises EInvalidOperation when it cannot be
  // read, keeping the current picture.
  void LoadFromFile(const String& Caminho);
  // Shows the embedded picture of that name (platform/core/Resources.h), decoded from memory with
  // the reader of the kind its extension names; raises EInvalidOperation when there is none or its
  // header cannot be read, keeping the current picture. It is decoded once per process and shared
  // by every control that shows it, and not before a control is first painted with it (or asked
  // for it): a view decodes the picture of the page it shows, the other pages' when they are first
  // shown. Only its header is read here.
  void LoadFromResource(const String& Nome);

  // Besides every control's: Picture, the name of an embedded picture ("fundos/pagina1.tif"), read
  // as LoadFromResource reads it, or else the path of a file, read as LoadFromFile reads it.
  void SetProperty(const String& Name, const TPropertyValue& Value) override;

  // What the control paints on a screen of that device pixel ratio in place of Picture(): the
  // resource's picture at twice the resolution, averaged to the ratio's size (Picture()'s size
  // times the ratio); empty at a ratio of 1, or when there is none.
  TPixelView PictureFor(double Razao) const;

protected:
  void Paint() override;

private:
  // Decodes the resource that waits to be shown, once; false when it cannot be decoded.
  bool Revelar() const;

  mutable std::shared_ptr<IPixelStorage> FPicture;
  mutable String FPendente;                      // a resource to decode when first shown
  String FRecurso;                               // the resource shown, if the picture is one
  TPoint FTamanhoRecurso;                        // its size, known from its header before it is decoded
  mutable std::shared_ptr<IPixelStorage> FFina;  // PictureFor(FRazaoFina)
  mutable double FRazaoFina = 0;
};

// Forgets the shared decoded resource pictures (controls keep theirs); library shut-down.
void ClearResourcePictures();
// How many resource pictures are decoded and shared now.
int ResourcePicturesDecoded();
