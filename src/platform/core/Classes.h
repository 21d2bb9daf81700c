// Components: objects with an owner that frees them, a name, and the loading and destroying
// states; plus the process-wide registry of global component-name resolvers.
#pragma once

#include "platform/core/System.h"
#include "platform/core/UnicodeString.h"

#include <vector>

struct TPropertyValue;  // platform/core/ComponentReader.h

enum class TOperation { opInsert, opRemove };

// The keys and mouse buttons held down during an input event.
enum TShiftStateFlag : unsigned {
  ssShift = 1u << 0,
  ssAlt = 1u << 1,
  ssCtrl = 1u << 2,
  ssLeft = 1u << 3,
  ssRight = 1u << 4,
  ssMiddle = 1u << 5,
  ssDouble = 1u << 6,  // the second press of a double click
};
using TShiftState = unsigned;

enum TComponentStateFlag : unsigned {
  csLoading = 1u << 0,
  csDestroying = 1u << 1,
};

class TComponent : public TObject {
public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  TComponent* Owner() const { return FOwner; }
  const String& Name() const { return FName; }
  virtual void SetName(const String& nome) { FName = nome; }

  // Owned components in the order they were inserted.
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int indice) const { return FComponents.at(static_cast<std::size_t>(indice)); }
  // The owned component of that name, ignoring letter case, or null.
  TComponent* FindComponent(const String& nome) const;

  unsigned ComponentState() const { return FComponentState; }
  bool IsLoading() const { return FComponentState & csLoading; }
  bool IsDestroying() const { return FComponentState & csDestroying; }

  // AComponent will tell this component, through Notification(opRemove), when it goes away.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);

  // Marks the start and end of reading a stored description; EndLoading calls Loaded().
  void BeginLoading() { FComponentState |= csLoading; }
  void EndLoading();

  // One setting of a stored description, by the name the class publishes ("Left", "Font.Height",
  // "DataField"): each class answers its own names and passes the rest to its base. This one knows
  // none: EReadError.
  virtual void SetProperty(const String& Name, const TPropertyValue& Value);
  // The component that a stored description puts this one in: a control takes it as its parent.
  // Other components have none, and ignore it.
  virtual void SetParentComponent(TComponent* Value);

protected:
  // Told of components inserted into or removed from this one, and of the end of those that
  // asked for free notification.
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  // Runs once the stored description has been read.
  virtual void Loaded();
  // Marks this component and all it owns as being destroyed.
  void Destroying();
  // Frees the owned components, last first.
  void DestroyComponents();

private:
  void Insert(TComponent* AComponent);
  void Remove(TComponent* AComponent);
  void UnlinkFreeNotifications();

  TComponent* FOwner = nullptr;
  String FName;
  unsigned FComponentState = 0;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies;
};

// Global component-name resolution: a resolver answers a component for a name, or null.
// Resolvers are asked newest first.
using TFindGlobalComponent = TComponent* (*)(const String& Name);

void RegisterFindGlobalComponentProc(TFindGlobalComponent proc);
// Removes the most recently registered copy; nothing when proc is not registered.
void UnregisterFindGlobalComponentProc(TFindGlobalComponent proc);
TComponent* FindGlobalComponent(const String& Name);
// A stored description's reference to a component of another root: "Root.Name" finds Root
// through the global resolvers and Name among its components (ignoring letter case); a bare
// "Root" is the root itself. Null when either part is missing.
TComponent* FindComponentReference(const String& Reference);
