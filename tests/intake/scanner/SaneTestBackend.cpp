#include "SaneTestBackend.h"

#include <dlfcn.h>

#include <cstdlib>

// SANE unloads its backend at every sane_exit, and the test backend leaves a block of its
// own behind each time. Holding the backend loaded keeps that block's module known, so the
// leak check can tell it from ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libsane-test\n";
}

namespace pendlar::test {

namespace {

// SANE keeps the configuration folder it found first for the life of the process, so all
// tests share one.
const std::filesystem::path& SaneConfigDir() {
    static TempDir dir;
    return dir.Path();
}

struct ScriptState {
    FeederScript Script;
    int Started = 0;      // sheets begun
    int ReadsOfSheet = 0; // data reads of the sheet begun last
};

ScriptState& State() {
    static ScriptState state;
    return state;
}

template <typename Fn> Fn Real(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

} // namespace

void LoadFeeder(const FeederScript& script) {
    State() = {};
    State().Script = script;
}

void SaneTest::SetUp() {
    static void* const backend =
        dlopen("/usr/lib/x86_64-linux-gnu/sane/libsane-test.so.1", RTLD_NOW);
    (void)backend;
    State() = {};
    WriteFile(SaneConfigDir() / "dll.conf", "test\n");
    Configure("");
    setenv("SANE_CONFIG_DIR", SaneConfigDir().c_str(), 1);
}

void SaneTest::TearDown() {
    State() = {};
}

void SaneTest::Configure(const std::string& extra) {
    // The backend stays loaded and keeps a value that the file leaves out from the run
    // before, so every value a test may change is written each time; later lines win.
    WriteFile(SaneConfigDir() / "test.conf",
              "number_of_devices 1\nresolution 50.0\nbr_x 30.0\nbr_y 20.0\n"
              "mode Gray\ndepth 8\nthree-pass false\nppl-loss 0\ntest-picture \"Solid black\"\n"
              "read-limit false\nread-status-code \"Default\"\n" +
                  extra);
}

} // namespace pendlar::test

using pendlar::test::Real;
using pendlar::test::State;

extern "C" SANE_Status sane_start(SANE_Handle h) {
    static const auto real = Real<SANE_Status (*)(SANE_Handle)>("sane_start");
    auto& s = State();
    if (s.Script.Sheets >= 0 && s.Started >= s.Script.Sheets)
        return SANE_STATUS_NO_DOCS;
    if (s.Script.FaultAtStart && s.Script.FaultAtSheet == s.Started + 1)
        return s.Script.Fault;
    const SANE_Status st = real(h);
    if (st == SANE_STATUS_GOOD) {
        ++s.Started;
        s.ReadsOfSheet = 0;
    }
    return st;
}

extern "C" SANE_Status sane_read(SANE_Handle h, SANE_Byte* data, SANE_Int max, SANE_Int* len) {
    static const auto real =
        Real<SANE_Status (*)(SANE_Handle, SANE_Byte*, SANE_Int, SANE_Int*)>("sane_read");
    auto& s = State();
    if (!s.Script.FaultAtStart && s.Script.FaultAtSheet == s.Started && s.ReadsOfSheet++ > 0) {
        *len = 0;
        return s.Script.Fault;
    }
    return real(h, data, max, len);
}
