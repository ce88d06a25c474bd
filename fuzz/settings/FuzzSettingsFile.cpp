// Any file text loads as a complete, consistent store, and what it saves loads back the same.
// A text that does not load says why, on a line the text has; one that loads holds no path
// piece the store refuses and no code longer than its cut.
#include "settings/Registory.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsTable.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pendlar;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TRegistory r;
    SettingsLoadFault fault;
    if (LoadSettingsText(r, text, &fault)) {
        for (const auto& e : SettingsTable())
            if (!SettingValueFault(e, e.Get(r)).empty())
                std::abort();
        if (r.HPCode.size() > 16 || r.KaCode.size() > 4)
            std::abort();
    } else {
        const auto lines = std::count(text.begin(), text.end(), '\n') + 1;
        if (fault.Reason.empty() || fault.Line < 0 || fault.Line > lines)
            std::abort();
    }
    TRegistory again;
    if (!LoadSettingsText(again, FormatSettingsFile(r)))
        std::abort();
    for (const auto& e : SettingsTable())
        if (FormatSettingValue(e, e.Get(again)) != FormatSettingValue(e, e.Get(r)))
            std::abort();
    return 0;
}
