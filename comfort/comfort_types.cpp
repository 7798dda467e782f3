#include "comfort/comfort_types.h"

#include <nlohmann/json.hpp>

#include "comfort/language_window.h"
#include "engine/core/run_report.h"
#include "engine/ui/text_table.h"

namespace comfort {

void registerTypes() {
    registerLanguageWindow();
    // The report names the language and the text size the run was shown in.
    static const bool reported = [] {
        engine::RunReport::get().addJson([](nlohmann::json& report, engine::World&) {
            const engine::ui::TextTable& table = engine::ui::TextTable::get();
            report["language"] = table.languages()[size_t(table.language())].code;
            report["textSize"] = table.textSize() == 1 ? "large" : "normal";
        });
        return true;
    }();
    (void)reported;
}

}  // namespace comfort
