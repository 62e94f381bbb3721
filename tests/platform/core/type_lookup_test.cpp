// Look-ups by type: components of an object and of the whole world, through the type-id cache.
#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "test_support.h"

namespace {

using testing_support::RunFrames;

class Shape : public engine::Component {};
class Circle : public Shape {};
class Sound : public engine::Component {};
// An interface that sits away from the start of the objects that carry it.
class Tinted {
 public:
  virtual ~Tinted() = default;
  virtual int Tone() const = 0;
};
class Lamp : public engine::Component, public Tinted {
 public:
  int tone = 7;
  int Tone() const override { return tone; }
};

TEST(TypeLookup, GetComponentFindsTheFirstOfTheTypeOrItsKinds) {
  engine::World world;
  engine::Object* o = world.CreateObject("O");
  Sound* sound = o->AddComponent<Sound>();
  Circle* circle = o->AddComponent<Circle>();
  Lamp* lamp = o->AddComponent<Lamp>();
  Shape* shape = o->AddComponent<Shape>();
  // Twice each: the first answer fills the cache, the second comes from it.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    EXPECT_EQ(o->GetComponent<Sound>(), sound);
    EXPECT_EQ(o->GetComponent<Shape>(), static_cast<Shape*>(circle));  // a kind, found first
    EXPECT_EQ(o->GetComponent<Circle>(), circle);
    EXPECT_EQ(o->GetComponent<Lamp>(), lamp);
    Tinted* tinted = o->GetComponent<Tinted>();
    ASSERT_EQ(tinted, static_cast<Tinted*>(lamp));
    EXPECT_EQ(tinted->Tone(), 7);
    EXPECT_EQ(engine::TypeCast<engine::Component>(tinted), static_cast<engine::Component*>(lamp));
    EXPECT_EQ(engine::TypeCast<Circle>(static_cast<engine::Component*>(shape)), nullptr);
    EXPECT_EQ(o->GetComponents<Shape>(), (std::vector<Shape*>{circle, shape}));
  }
  engine::Object* empty = world.CreateObject("E");
  EXPECT_EQ(empty->GetComponent<Tinted>(), nullptr);
  EXPECT_EQ(engine::TypeCast<Shape>(static_cast<engine::Component*>(nullptr)), nullptr);
}

TEST(TypeLookup, TheWorldListsLiveComponentsByType) {
  engine::World world;
  Shape* a = world.CreateObject("A")->AddComponent<Shape>();
  Circle* b = world.CreateObject("B")->AddComponent<Circle>();
  world.CreateObject("C")->AddComponent<Sound>();
  engine::Object* d = world.CreateObject("D");
  Shape* dShape = d->AddComponent<Shape>();
  engine::Object* inactive = world.CreateObject("I");
  inactive->SetActive(false);
  Shape* asleep = inactive->AddComponent<Shape>();

  std::vector<Shape*> shapes;
  world.FindComponents(&shapes);
  EXPECT_EQ(shapes, (std::vector<Shape*>{a, dShape, asleep, b}));  // by type, then as made

  world.Destroy(d);  // gone from the lists at once, freed at the end of the frame
  world.FindComponents(&shapes);
  EXPECT_EQ(shapes, (std::vector<Shape*>{a, asleep, b}));
  RunFrames(world, 1);
  Shape* later = world.CreateObject("L")->AddComponent<Shape>();
  world.FindComponents(&shapes);
  EXPECT_EQ(shapes, (std::vector<Shape*>{a, asleep, later, b}));

  std::vector<Circle*> circles;
  world.FindComponents(&circles);
  EXPECT_EQ(circles, (std::vector<Circle*>{b}));
  std::vector<Tinted*> tinted;
  world.FindComponents(&tinted);
  EXPECT_TRUE(tinted.empty());
  Lamp* lamp = world.CreateObject("Lamp")->AddComponent<Lamp>();
  world.FindComponents(&tinted);
  EXPECT_EQ(tinted, (std::vector<Tinted*>{static_cast<Tinted*>(lamp)}));

  // A type asked about for the first time while every component of it is gone.
  world.Destroy(&lamp->object());
  RunFrames(world, 1);
  std::vector<Lamp*> lamps;
  world.FindComponents(&lamps);
  EXPECT_TRUE(lamps.empty());
  Lamp* again = world.CreateObject("Again")->AddComponent<Lamp>();
  world.FindComponents(&lamps);
  EXPECT_EQ(lamps, (std::vector<Lamp*>{again}));
}

TEST(TypeLookup, NamesSurviveTheirObjectsBeingCopiedRenamedAndFreed) {
  engine::World world;
  const std::string longName = "A name longer than any short string";
  std::vector<engine::Object*> many;
  for (int i = 0; i < 3; ++i) many.push_back(world.CreateObject(longName));
  many[1]->SetName("Renamed");
  world.Destroy(many[0]);
  RunFrames(world, 1);
  EXPECT_EQ(many[2]->Name(), longName);
  EXPECT_EQ(many[1]->Name(), "Renamed");
  world.Destroy(many[2]);
  RunFrames(world, 1);
  // The last holder is gone: the name comes back as new.
  EXPECT_EQ(world.CreateObject(longName)->Name(), longName);
  EXPECT_EQ(world.FindByPath("Renamed"), many[1]);
}

}  // namespace
