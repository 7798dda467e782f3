// Authored mistakes in the ambient movers are content errors naming file, object and field.
#include <string>

#include "ambient_test_world.h"

namespace ambienttest {
namespace {

// Puts one faulty component on Ambient/Bad in an otherwise valid scene, so exactly one problem is
// expected and it must belong to that fault. List entries are named by an index from 0: the null
// in ["P", null] is reported as points[1].
TEST(AmbientContent, MistakesNameFileObjectAndField) {
    struct Case {
        const char* what;
        std::string component;
        std::string field;
        std::string message;
    };
    const Case cases[] = {
        {"walkers without templates", R"({"type": "PeopleManager", "points": ["P"]})",
         "PeopleManager.peoplePrefabs", "needs at least one walker template"},
        {"walkers without points", R"({"type": "PeopleManager", "peoplePrefabs": ["W"]})",
         "PeopleManager.points", "needs at least one point"},
        {"an unset point",
         R"({"type": "PeopleManager", "peoplePrefabs": ["W"], "points": ["P", null]})",
         "PeopleManager.points[1]", "entry is not set"},
        {"a trap with nothing to move", R"({"type": "TrapMove", "pointA": "P", "pointB": "P"})",
         "TrapMove.objectToUse", "needs the object to move"},
        {"a trap without its far end", R"({"type": "TrapMove", "pointA": "P",
                                           "moveThisObject": true})",
         "TrapMove.pointB", "is not set"},
        {"a drone without its mesh", R"({"type": "Drone", "pointA": "P", "pointB": "P"})",
         "Drone.droneMesh", "is not set"},
        {"a turbine without its body", R"({"type": "TurbineAction", "torqueZValue": 3})",
         "TurbineAction.rigidbody", "is not set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AmbientWorld w;
        // Template W and object P exist so that the references in the cases lead somewhere and add
        // no problem of their own.
        w.write("templates/W.json", R"({"name": "W"})");
        w.write("scenes.json", R"({"scenes": ["Main"]})");
        w.write("scenes/Main.json", R"({"objects": [{"name": "P"},
            {"name": "Ambient", "children": [{"name": "Bad", "components": [)" +
                                        c.component + "]}]}]}");
        // Only loads and validates the content; the scene is not opened, so the faulty component
        // never has to run.
        const std::vector<std::string> problems = w.problems();
        ASSERT_EQ(problems.size(), 1u) << ::testing::PrintToString(problems);
        const std::string& p = problems[0];
        // Searching from position 0 makes this a prefix test. The colon after the field keeps
        // "points" from matching a report about "points[1]".
        EXPECT_EQ(p.rfind("scenes/Main.json: Ambient/Bad: " + c.field + ":", 0), 0u) << p;
        EXPECT_NE(p.find(c.message), std::string::npos) << p;
    }
}

}  // namespace
}  // namespace ambienttest
