/*
 * Keeps the lists of enabled sprite renderers, cameras and post volumes, and picks the camera and
 * volume that count for the current world. Components enter a list in OnEnable and leave it in
 * OnDisable or, failing that, in the destructor; slot_ in each entry says whether it is listed, so
 * repeated calls do nothing. The lists span all worlds, which is why Main and Active filter by
 * world. The picture size and safe area are kept here too, and the fields that data can set are
 * registered at the end.
 */
#include "platform/render/components.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/world.h"
#include "platform/data/reflect.h"
#include "platform/render/render_lists.h"
#include "platform/render/sorting_layers.h"
#include "platform/render/view.h"

namespace engine {
namespace {

// One counter serves all three component types; the first number handed out is 1.
std::uint64_t NextCreationOrder() {
  static std::uint64_t next = 0;
  return ++next;
}

std::vector<SpriteRenderer*>& SpriteList() {
  static std::vector<SpriteRenderer*> list;
  return list;
}
std::vector<Camera*>& CameraList() {
  static std::vector<Camera*> list;
  return list;
}
std::vector<PostVolume*>& VolumeList() {
  static std::vector<PostVolume*> list;
  return list;
}

// Sprite renderers: unordered, removal swaps the last entry into the hole.
template <class T>
void AddUnordered(std::vector<T*>& list, T* c, int& slot) {
  // A slot of 0 or more means the component is already listed; a second entry would be left behind
  // by Remove.
  if (slot >= 0) return;
  slot = static_cast<int>(list.size());
  list.push_back(c);
}

int g_screenWidth = kDefaultPictureWidth;
int g_screenHeight = kDefaultPictureHeight;
Screen::Insets g_safeArea;

}  // namespace

// ---------------------------------------------------------------- lists

RenderListEntry::RenderListEntry() : order_(NextCreationOrder()) {}
// Copies nothing on purpose: slot_ starts at -1 again. With a copied slot, Add would skip the new
// component and Remove would take out the original's entry.
RenderListEntry::RenderListEntry(const RenderListEntry&) : order_(NextCreationOrder()) {}

const std::vector<SpriteRenderer*>& RenderLists::Sprites() {
  return SpriteList();
}
const std::vector<Camera*>& RenderLists::Cameras() {
  return CameraList();
}
const std::vector<PostVolume*>& RenderLists::Volumes() {
  return VolumeList();
}

void RenderLists::Add(SpriteRenderer* c) {
  AddUnordered(SpriteList(), c, c->entry_.slot_);
}

// Resolves the name again when either the name or the Serial of the layers differs from the last
// call, so a changed set of layers also refreshes the index. Otherwise the cost per sprite is two
// comparisons.
int SpriteRenderer::LayerIndex(const SortingLayers& layers) const {
  if (layersSeen_ != layers.Serial() || layerSeen_ != sortingLayer) {
    layersSeen_ = layers.Serial();
    layerSeen_ = sortingLayer;
    layerIndex_ = layers.ResolveForDrawing(sortingLayer);
  }
  return layerIndex_;
}

// Constant time at the price of order: removing A from [A, B, C] moves C to index 0 and gives [C,
// B]. CollectSprites sorts by key, so list order does not matter there.
void RenderLists::Remove(SpriteRenderer* c) {
  int& slot = c->entry_.slot_;
  if (slot < 0) return;
  auto& list = SpriteList();
  SpriteRenderer* last = list.back();
  list[static_cast<std::size_t>(slot)] = last;
  last->entry_.slot_ = slot;
  list.pop_back();
  // Must come last: when c is itself the last entry, the line that updates last has just written
  // to this same slot.
  slot = -1;
}

// Inserts before the first camera created later, so the list stays in creation order whatever the
// order of enabling: with 3 and 8 listed, enabling 5 gives 3, 5, 8. Main relies on this. Here
// slot_ is only a flag, 0 for listed, and not an index.
void RenderLists::Add(Camera* c) {
  if (c->entry_.slot_ >= 0) return;
  c->entry_.slot_ = 0;
  auto& list = CameraList();
  auto at = std::find_if(list.begin(), list.end(), [&](const Camera* o) {
    return o->entry_.CreationOrder() > c->entry_.CreationOrder();
  });
  list.insert(at, c);
}

void RenderLists::Remove(Camera* c) {
  if (c->entry_.slot_ < 0) return;
  c->entry_.slot_ = -1;
  // Searched by pointer, since slot_ holds no index; erasing also keeps the others in creation
  // order.
  std::erase(CameraList(), c);
}

// Sorted like the cameras; Active reads this list from the back.
void RenderLists::Add(PostVolume* c) {
  if (c->entry_.slot_ >= 0) return;
  c->entry_.slot_ = 0;
  auto& list = VolumeList();
  auto at = std::find_if(list.begin(), list.end(), [&](const PostVolume* o) {
    return o->entry_.CreationOrder() > c->entry_.CreationOrder();
  });
  list.insert(at, c);
}

void RenderLists::Remove(PostVolume* c) {
  if (c->entry_.slot_ < 0) return;
  c->entry_.slot_ = -1;
  std::erase(VolumeList(), c);
}

// ---------------------------------------------------------------- components

SpriteRenderer::~SpriteRenderer() {
  // Covers destruction while still listed, which would leave a dangling pointer in the list. After
  // OnDisable the slot is -1 and this returns at once.
  RenderLists::Remove(this);
}
void SpriteRenderer::OnEnable() {
  RenderLists::Add(this);
}
void SpriteRenderer::OnDisable() {
  RenderLists::Remove(this);
}

Camera::~Camera() {
  RenderLists::Remove(this);
}
void Camera::OnEnable() {
  RenderLists::Add(this);
}
void Camera::OnDisable() {
  RenderLists::Remove(this);
}

void Camera::CheckData() {
  // Written as a negated comparison so that NaN is rejected along with zero and negative sizes.
  if (!(orthographicSize > 0))
    throw std::invalid_argument(
        Format("orthographicSize must be above 0, got {0}", orthographicSize));
}

// A tagged camera ends the search at once; until then the earliest created usable one is
// remembered as the fallback.
Camera* Camera::Main() {
  const World* world = World::Current();
  if (!world) return nullptr;
  Camera* first = nullptr;
  for (Camera* c : CameraList()) {
    if (c->object().GetWorld() != world || !c->IsActiveAndEnabled()) continue;
    if (c->object().CompareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

// The view is built anew from the current Screen size on every call, so results follow SetSize and
// camera changes immediately.
Vec2 Camera::WorldToScreen(Vec3 world) const {
  return ViewOf(*this, Screen::Width(), Screen::Height()).WorldToPixel(world.xy());
}

Vec3 Camera::ScreenToWorld(Vec2 screen) const {
  return Vec3(ViewOf(*this, Screen::Width(), Screen::Height()).PixelToWorld(screen), 0);
}

PostVolume::~PostVolume() {
  RenderLists::Remove(this);
}
void PostVolume::OnEnable() {
  RenderLists::Add(this);
}
void PostVolume::OnDisable() {
  RenderLists::Remove(this);
}

// Walks backwards through creation order, so the volume created last wins, not the one enabled
// last.
PostVolume* PostVolume::Active() {
  const World* world = World::Current();
  if (!world) return nullptr;
  auto& list = VolumeList();
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if ((*it)->object().GetWorld() == world && (*it)->IsActiveAndEnabled()) return *it;
  return nullptr;
}

int Screen::Width() {
  return g_screenWidth;
}
int Screen::Height() {
  return g_screenHeight;
}
// Zero or negative sizes become 1, so the stored size stays positive.
void Screen::SetSize(int width, int height) {
  g_screenWidth = std::max(width, 1);
  g_screenHeight = std::max(height, 1);
}
Screen::Insets Screen::SafeAreaInsets() {
  return g_safeArea;
}
void Screen::SetSafeAreaInsets(Insets insets) {
  g_safeArea = insets;
}

// ---------------------------------------------------------------- data

WB_REGISTER_COMPONENT(SpriteRenderer, "SpriteRenderer") {
  t.WB_FIELD(sprite)
      .WB_FIELD(color)
      .WB_FIELD(flipX)
      .WB_FIELD(flipY)
      .WB_FIELD(sortingLayer)
      .WB_FIELD(orderInLayer);
}

WB_REGISTER_COMPONENT(Camera, "Camera") {
  t.WB_FIELD(orthographicSize)
      .WB_FIELD(backgroundColor)
      .Op("SetOrthographicSize", &Camera::SetOrthographicSize)
      .Op("CheckData", &Camera::CheckData);
}

WB_REGISTER_RECORD(VignetteSettings, "VignetteSettings") {
  t.WB_FIELD(enabled).WB_FIELD(color).WB_FIELD(intensity).WB_FIELD(smoothness);
}

WB_REGISTER_RECORD(ColorGradingSettings, "ColorGradingSettings") {
  t.WB_FIELD(saturation).WB_FIELD(contrast).WB_FIELD(tint);
}

WB_REGISTER_RECORD(ChromaticAberrationSettings, "ChromaticAberrationSettings") {
  t.WB_FIELD(intensity);
}

WB_REGISTER_RECORD(PostProfile, "PostProfile") {
  t.WB_FIELD(vignette).WB_FIELD(colorGrading).WB_FIELD(chromaticAberration);
}

WB_REGISTER_COMPONENT(PostVolume, "PostVolume") {
  t.WB_FIELD(profile);
}

}  // namespace engine
