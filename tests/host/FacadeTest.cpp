/*
 * Checks how the facade attaches managers to the "GameManager" object, routes messages to commands
 * or views, and how a MonoSingleton comes by its instance. A manager is a component on the host
 * object, registered under a name, so the host has to exist before one is added. A message goes to
 * the command registered for its name, and views hear it only when there is none.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "host/Base.h"
#include "host/Facade.h"
#include "host/Names.h"
#include "host/Singleton.h"
#include "support/EngineFixture.h"

using namespace Holmfast;
using testing_support::EngineFixture;

namespace {

struct Counted : Manager {
  // Counts for the whole process and is never reset, so another test that adds a Counted would
  // change the number expected below.
  static inline int created = 0;
  Counted() { ++created; }
};
struct Other : Manager {};

class FacadeTest : public EngineFixture {
 protected:
  // Created while the fixture is built, before a test body can add a manager; AddManager logs an
  // error and gives null without this object.
  engine::GameObject* host = engine::GameObject::Create("GameManager");
  AppFacade& facade = AppFacade::Instance();
};

TEST_F(FacadeTest, AddManagerAttachesOneComponentPerName) {
  Counted* first = facade.AddManager<Counted>("Counted");
  Counted* again = facade.AddManager<Counted>("Counted");
  EXPECT_EQ(first, again);
  EXPECT_EQ(Counted::created, 1);
  EXPECT_EQ(first->gameObject(), host);
  EXPECT_EQ(facade.GetManager<Counted>("Counted"), first);
}

TEST_F(FacadeTest, AddManagerRegistersAComponentTheHostAlreadyCarries) {
  // Put on the host directly, past the facade. AddManager must adopt it: a second component would
  // make the count 2.
  auto* existing = host->AddComponent<Other>();
  EXPECT_EQ(facade.AddManager<Other>("Other"), existing);
  EXPECT_EQ(host->components().size(), 1u);
}

TEST_F(FacadeTest, GetManagerOfAnotherTypeLogsAndGivesNothing) {
  facade.AddManager<Other>("Other");
  EXPECT_EQ(facade.GetManager<Counted>("Other"), nullptr);
  EXPECT_TRUE(LoggedContaining(engine::LogType::Error, "GetManager Other"));
  EXPECT_EQ(facade.GetManager<Counted>("missing"), nullptr);
}

TEST_F(FacadeTest, RemoveManagerDestroysTheComponent) {
  auto* m = facade.AddManager<Other>("Other");
  engine::Ref<Other> ref(m);
  facade.RemoveManager("Other");
  // The frame lets the destruction take effect; after it the weak reference reads as empty.
  Frame();
  EXPECT_FALSE(ref);
  EXPECT_EQ(facade.GetManager<Other>("Other"), nullptr);
}

// Derives from EngineFixture and not from FacadeTest, so no "GameManager" object is made.
class FacadeWithoutHostTest : public EngineFixture {};

TEST_F(FacadeWithoutHostTest, AddManagerLogsAnError) {
  EXPECT_EQ(AppFacade::Instance().AddManager<Other>("Other"), nullptr);
  EXPECT_TRUE(LoggedContaining(engine::LogType::Error, "no object named \"GameManager\""));
}

struct Probe : ControllerCommand {
  static inline std::vector<std::string> seen;
  // any_cast needs exactly a std::string and throws std::bad_any_cast for a plain literal, which
  // is why the sends below wrap their text in std::string.
  void Execute(const IMessage& m) override { seen.push_back(m.Name() + ":" + std::any_cast<std::string>(m.Body())); }
};

struct Listener : View {
  std::vector<std::string> seen;
  void OnMessage(const IMessage& m) override { seen.push_back(m.Name()); }
};

TEST_F(FacadeTest, CommandsRunForTheirNameAndViewsOtherwise) {
  facade.RegisterMultiCommand(CommandType<Probe>(), {"a", "b"});
  auto* view = host->AddComponent<Listener>();
  // "c" is listed twice to show that it is delivered once, and "a" also has a command, which takes
  // it first.
  view->RegisterMessage(view, {"c", "a", "c"});
  facade.SendMessageCommand("a", std::string("1"));
  facade.SendMessageCommand("b", std::string("2"));
  facade.SendMessageCommand("c", std::string("3"));
  EXPECT_EQ(Probe::seen, (std::vector<std::string>{"a:1", "b:2"}));
  EXPECT_EQ(view->seen, (std::vector<std::string>{"c"})) << "a view hears a name only once, and only without a command";
  // Takes away only "a". With no command left for it, the next "a" reaches the view.
  facade.RemoveMultiCommand({"a"});
  EXPECT_FALSE(facade.HasCommand("a"));
  facade.SendMessageCommand("a", std::string("4"));
  EXPECT_EQ(view->seen, (std::vector<std::string>{"c", "a"}));
  view->RemoveMessage(view, {"a"});
  // Now neither a command nor the view takes "a", so the view's list stays at two entries.
  facade.SendMessageCommand("a", std::string("5"));
  EXPECT_EQ(view->seen.size(), 2u);
}

struct Lonely : MonoSingleton<Lonely> {
  static constexpr const char* FullTypeName = "Tests.Lonely";
  int inits = 0;
  void Init() override { ++inits; }
};

TEST_F(FacadeTest, MonoSingletonCreatesOneObjectAndRunsInitOnce) {
  Lonely* a = Lonely::instance();
  Lonely* b = Lonely::instance();
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->inits, 1);
  EXPECT_EQ(a->gameObject()->name(), "Singleton of Tests.Lonely");
}

TEST_F(FacadeTest, MonoSingletonTakesAComponentAlreadyInTheScene) {
  // Has to come before the first instance() call of this test, which then finds this component and
  // makes no object of its own.
  auto* placed = engine::GameObject::Create("placed")->AddComponent<Lonely>();
  EXPECT_EQ(Lonely::instance(), placed);
  EXPECT_EQ(placed->inits, 0) << "Init runs only for the object the singleton makes itself";
}

}  // namespace
