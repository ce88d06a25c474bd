// The progress dialog of "連続読み取り": modal over the main window, the page just read,
// and a cancel button that stops the run between two blocks of the device's data.
#pragma once

#include "intake/scanner/SheetFeeder.h"

class QWidget;

namespace pendlar {

class FeederScan;

// Runs `scan` with the dialog over `parent`; the dialog is gone before the end is told.
FeederScanResult RunFeederScanDialog(QWidget* parent, FeederScan& scan,
                                     const FeederScanOptions& options);

} // namespace pendlar
