// SANE's own test backend for the tests of the scanner layer, and a feeder script laid
// over it.
//
// The backend's feeder always holds ten sheets, and the failures it can be told to give
// strike every read from the first sheet on. A feeder of another size and a fault at a
// chosen sheet are put on top of it by wrapping sane_start and sane_read: the test
// executable's definitions come before the library's, and pass every call on to it.
#pragma once

#include "support/TempDir.h"

#include <sane/sane.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace pendlar::test {

struct FeederScript {
    int Sheets = -1;      // sheets in the feeder; -1: as many as the backend has
    int FaultAtSheet = 0; // the sheet (from 1) that meets Fault; 0: none
    SANE_Status Fault = SANE_STATUS_GOOD;
    bool FaultAtStart = false; // at the sheet's sane_start, else after its first block of data
};

// Puts a stack of sheets in the feeder for the next runs (counted from now on); every
// test starts with the backend's own feeder.
void LoadFeeder(const FeederScript& script);

class SaneTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The test device's settings after the tests' own (small pages at 50 dpi); it reads
    // them at every start of the SANE library.
    static void Configure(const std::string& extra);
    TempDir dir;
};

} // namespace pendlar::test
