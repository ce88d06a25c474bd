// The menu command "連続読み取り": every sheet in the scanner's feeder is scanned into the
// scanner folder, with a progress display that the person can cancel. The pages wait
// there for "取込", which this command never starts: the clerk still looks at the stack
// before it is filed.
//
// The flow talks to the person through UserInterface and to the window's progress display
// through the hooks below, so that it runs without a window in the tests.
#pragma once

#include "intake/scanner/SheetFeeder.h"

#include <functional>
#include <string>

namespace pendlar {

class TRegistory;
class UserInterface;
struct TLogs;

// The choices of a run. The station has no stored scanner choices: the device is the one
// chosen with "Ｔｗａｉｎ装置選択" in this run (empty: the first the system lists), the
// pages are grey JPEG at the device's own resolution, one side per sheet.
FeederScanOptions FeederScanOptionsFor(const std::string& device);

class FeederScan {
public:
    FeederScan(SheetFeeder& feeder, const TRegistory& settings, TLogs& logs, UserInterface& ui);

    // The window's progress display: opened before the first sheet, told each page's text
    // (Shift-JIS), asked between pages and blocks whether the person cancelled, closed
    // before the end is told.
    std::function<void()> OnStart;
    std::function<void(const std::string& sjisText)> OnProgress;
    std::function<bool()> StopRequested;
    std::function<void()> OnEnd;

    // Scans the feeder into the scanner folder and tells the person how it ended. Every page
    // written stays, whatever the end.
    FeederScanResult Run(const FeederScanOptions& options);

    // The progress text after page `page` (from 1), Shift-JIS.
    static std::string PageText(int page);

private:
    void TellEnd(const FeederScanResult& result, const FeederScanOptions& options);

    SheetFeeder& feeder_;
    const TRegistory& settings_;
    TLogs& logs_;
    UserInterface& ui_;
};

} // namespace pendlar
