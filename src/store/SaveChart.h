// The save command: the two numbers checked, then a new chart filed (this unit) or pages
// added to the stored chart (store/ChartAppend.h).
//
// Filing a new chart writes the PDF to a hidden temporary file in the chart folder (named
// after the station and the process, so no two saves share one) and renames it into place
// only when it is complete. From that rename to the commit of its row the save holds the
// database's write lock, and only after the commit are the chart-saved line added and the
// scanner folder cleared. When the insert fails, the file this save wrote is removed again
// and the pages stay, so Save can simply be pressed again once the database is back.
//
// A save that was killed may leave its temporary file, or its file at the chart's name
// without a row. The next save of the same chart removes the temporary files of dead
// processes of its station, and moves a chart file that no row names aside to a visible
// name beside it (never deleting it), with an error-log line, before it files the chart.
#pragma once

#include <string>

namespace pendlar {

struct FilingContext;

// SaveButton "保存"/"追加" with the left button. A press while a save or an add is still
// running (the window lets pending events run while the PDF is written) is ignored.
void SaveChart(FilingContext& context);

// Files a new chart under the numbers. False when the chart is to be corrected and saved
// again (a failed header or keyword check, or a database that refused the row); true when
// the flow ended, stored or with a reported failure. An error of the PDF writer or the file
// system while the file is written leaves here as an exception, after the partial file is
// removed; nothing is registered then.
bool SaveNewChart(FilingContext& context, long patient, long sub);

// The INSERT statement of a new chart's row: the numbers and the path texts as SQL
// literals, KEY1 … KEY8 as the parameters ?1 … ?8 (KeywordParams of the row's Keys).
struct ChartRow {
    long Patient = 0, Sub = 0;
    std::string Date, FilePath, InetPath, FileName;
    std::string Keys[8];
};
ChartRow NewChartRow(long patient, long sub, const std::string& date, const std::string& folder,
                     const std::string& fileName, const std::string (&keywords)[8]);
std::string InsertStatement(const ChartRow& row);

} // namespace pendlar
