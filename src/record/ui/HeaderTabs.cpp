/*
 * Builds the widgets of the record tabs from the field table and moves values between those
 * widgets and a FieldView. The constructor walks RecordTabs(): for each page it adds a hidden
 * focus holder, makes one control per field of that tab with Make into controls_, and only then
 * calls the tab's Build function, which fetches those controls by name and lays them out in group
 * boxes and grids. ReadFields and ShowFields convert every control to and from Shift-JIS text, an
 * index or a flag. The check and day-count handlers read all fields, pass them to the record
 * functions, and write back either everything or only the computed output fields.
 */
#include "record/ui/HeaderTabs.h"

#include "record/Choices.h"
#include "record/DayCount.h"
#include "record/RecordChecks.h"
#include "record/ui/FieldControls.h"
#include "settings/Registory.h"
#include "util/CaruteDate.h"
#include "util/Sjis.h"
#include "util/ui/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <span>
#include <stdexcept>

namespace pendlar {
namespace {

// Widths in half-width characters of the font: a Shift-JIS byte is about one of them.
int CharWidth(const QWidget* w) {
    // The advance of the digit '0' is the unit for every width here, taken as one half-width
    // character.
    return w->fontMetrics().horizontalAdvance(QLatin1Char('0'));
}

int TextWidth(const QWidget* w, int bytes) {
    // Adds a fixed 14 pixels to the character width; for example, a 7-pixel character and 10 bytes
    // give 7 * 10 + 14 = 84 pixels.
    return CharWidth(w) * bytes + 14;
}

// How many bytes of a text field are on view. The field accepts its whole capacity and
// scrolls; the view is sized for what a clerk usually types, so that two fields fit side
// by side as on the paper form.
int ShownBytes(const FieldInfo& f) {
    // The first rule that matches wins, so a date field gets 14 bytes whatever its capacity. Among
    // the capacity rules, 12 shows 12 bytes, 35 shows 30 and 100 shows 50.
    if (f.Kind == FieldKind::Date)
        return 14;
    if (f.Name == "NShinryoka" || f.Name == "Nshujidct")
        return 24; // three to a line on the inpatient tab
    if (f.Name.starts_with("Fnendo"))
        return 14;
    if (f.Capacity <= 20)
        return f.Capacity;
    if (f.Capacity <= 40)
        return 30;
    return 50;
}

// The items a choice box is made wide enough for: its built-in ones, or for the contact's
// relationship, which has none of its own, the built-in items of PDF_RZOKUGARA that fill it
// at start-up, as they fill its twin on the insurance tab.
std::span<const char* const> SizingItems(const FieldInfo& f) {
    // Only this field name takes its sizing items from kZokugaraChoices; every other field uses
    // its own Choices, which may be empty.
    if (f.Name == "Rzokugara")
        return kZokugaraChoices;
    return f.Choices;
}

QLabel* Caption(const char* utf8, QWidget* parent) {
    auto* label = new QLabel(Utf8Text(utf8), parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// Required gets ＊ and OneOf gets △; any other mark gives an empty red label. That label still
// fills the mark column, so the captions of all lines stay in the same column.
QLabel* MarkLabel(FieldMark mark, QWidget* parent) {
    auto* label = new QLabel(parent);
    if (mark == FieldMark::Required)
        label->setText(Utf8Text("＊"));
    else if (mark == FieldMark::OneOf)
        label->setText(Utf8Text("△"));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0xc0, 0x00, 0x00));
    label->setPalette(palette);
    return label;
}

// Stored memo text uses CR LF line breaks and the widget uses LF alone; MemoFromWidget turns them
// back, so "a\r\nb" shows as two lines and is stored again as "a\r\nb".
QString MemoToWidget(const std::string& sjis) {
    return SjisToQString(sjis).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

std::string MemoFromWidget(const QString& text) {
    // QString::replace works in place, so the const input is copied first.
    QString crlf = text;
    crlf.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return QStringToSjis(crlf);
}

QGroupBox* Box(const char* title, QWidget* parent) {
    auto* box = new QGroupBox(Utf8Text(title), parent);
    return box;
}

// Equal column widths across the grids of one tab, so that labels and fields of different
// boxes line up like the columns of a printed form.
void AlignColumns(const std::vector<QGridLayout*>& grids) {
    // Makes as many columns as the widest grid has. For each column it takes the largest size hint
    // of a single-column widget in that column across all the grids and sets it as that column's
    // minimum width in every grid. Widgets that span several columns are skipped, so a long
    // control running to the end of a line does not widen one column.
    int columns = 0;
    for (QGridLayout* g : grids)
        columns = std::max(columns, g->columnCount());
    for (int c = 0; c < columns; ++c) {
        int width = 0;
        for (QGridLayout* g : grids)
            for (int i = 0; i < g->count(); ++i) {
                int row, column, rowSpan, columnSpan;
                g->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
                // itemAt(i)->widget() is null for nested layouts and spacers, which are left out.
                if (column == c && columnSpan == 1 && g->itemAt(i)->widget())
                    width = std::max(width, g->itemAt(i)->widget()->sizeHint().width());
            }
        for (QGridLayout* g : grids)
            g->setColumnMinimumWidth(c, width);
    }
}

} // namespace

// Throws std::logic_error when the tab widget has no child page with a tab's name, so a form file
// that lacks a page fails at construction and not later.
HeaderTabs::HeaderTabs(QTabWidget* pages, const TRegistory& settings, TCaruteDate& calendar,
                       KeywordListSet& keywords, QObject* parent)
    : QObject(parent), pages_(pages), settings_(settings), calendar_(calendar),
      keywords_(keywords) {
    for (const TabInfo& tab : RecordTabs()) {
        QWidget* page = pages->findChild<QWidget*>(tab.Name);
        if (!page)
            throw std::logic_error(std::string("no tab page ") + tab.Name);
        // A tiny read-only edit without border takes the focus when the tab is shown, so
        // that no field is being edited on arrival.
        auto* holder = new QLineEdit(page);
        // The holder carries the tab's FocusHolder name, so it can be found by object name.
        holder->setObjectName(tab.FocusHolder);
        holder->setReadOnly(true);
        holder->setFrame(false);
        // A 2 x 2 pixel square in the page's top-left corner, outside any layout.
        holder->setGeometry(0, 0, 2, 2);
        QPalette clear = holder->palette();
        clear.setColor(QPalette::Base, Qt::transparent);
        holder->setPalette(clear);
        // holders_ maps each page to its holder; TabShow looks the page up here.
        holders_[page] = holder;
        // The keyword tab's holder is also kept as KeyPrompt, which TabShow and KeywordShow use to
        // tell that tab apart.
        if (tab.Id == RecordTab::Keyword)
            KeyPrompt = holder;

        // controls_ must hold every field of this tab before the Build call below, because the
        // Build functions fetch controls only through Control(name).
        for (const FieldInfo& f : RecordFields())
            if (f.Tab == tab.Id)
                controls_[f.Name] = {&f, Make(f, page)};

        switch (tab.Id) {
        case RecordTab::KanjaKihon:
            BuildKanjaKihon(page);
            break;
        case RecordTab::Hoken:
            BuildHoken(page);
            break;
        case RecordTab::KihonShinryo:
            BuildKihonShinryo(page);
            break;
        case RecordTab::Rousai:
            BuildRousai(page);
            break;
        case RecordTab::GairaiShinryo:
            BuildGairaiShinryo(page);
            break;
        case RecordTab::NyuinKiroku:
            BuildNyuinKiroku(page);
            break;
        case RecordTab::HokenKakunin:
            BuildHokenKakunin(page);
            break;
        case RecordTab::Keyword:
            BuildKeyword(page);
            break;
        }
        // Raised after the layout is built, so the holder stays above the group boxes added to the
        // page after it.
        holder->raise();
    }
    // Each time the tab changes, the focus moves to the new page's holder.
    connect(pages_, &QTabWidget::currentChanged, this,
            [this](int index) { TabShow(pages_->widget(index)); });
}

// Makes one widget by field kind and names it after the field. The Build functions move it into a
// box later, so it starts as a child of the page.
QWidget* HeaderTabs::Make(const FieldInfo& f, QWidget* parent) {
    QWidget* w = nullptr;
    switch (f.Kind) {
    case FieldKind::Text:
    case FieldKind::Date: {
        auto* edit = new QLineEdit(parent);
        // ByteLimit is given the byte capacity; a capacity of 0 or less adds no validator.
        if (f.Capacity > 0)
            edit->setValidator(new ByteLimit(f.Capacity, edit));
        if (f.NoInputMethod)
            edit->setAttribute(Qt::WA_InputMethodEnabled, false);
        // Fields of 255 bytes or more get a minimum width of 64 characters and may grow; smaller
        // ones get a fixed width from ShownBytes.
        if (f.Capacity >= 255)
            edit->setMinimumWidth(TextWidth(edit, 64));
        else
            edit->setFixedWidth(TextWidth(edit, ShownBytes(f)));
        w = edit;
        break;
    }
    case FieldKind::Memo: {
        auto* memo = new QPlainTextEdit(parent);
        memo->setTabChangesFocus(true);
        LimitMemo(memo, f.Capacity);
        // Tall enough for four lines of text plus 12 pixels.
        memo->setMinimumHeight(memo->fontMetrics().lineSpacing() * 4 + 12);
        w = memo;
        break;
    }
    case FieldKind::Choice: {
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        // A typed text must not become an item: the lists are the lookup tables' and the
        // keyword lists', and the stored index depends on them.
        box->setInsertPolicy(QComboBox::NoInsert);
        for (const char* item : f.Choices)
            box->addItem(Utf8Text(item));
        // Width in bytes: at least 40 on the keyword tab and 6 elsewhere, raised to the Shift-JIS
        // length of the longest sizing item plus 2. An item of 10 bytes on another tab gives 12,
        // and a further 24 pixels are added on top.
        int bytes = f.Tab == RecordTab::Keyword ? 40 : 6;
        for (const char* item : SizingItems(f))
            bytes = std::max(bytes, static_cast<int>(SjisOf(item).size()) + 2);
        // Starts with nothing selected, so a box left untouched reads back index -1 and not the
        // first item.
        box->setCurrentIndex(-1);
        box->setFixedWidth(TextWidth(box, bytes) + 24);
        w = box;
        break;
    }
    case FieldKind::Radio:
        w = new OptionButtons(f.Choices, parent);
        break;
    case FieldKind::Check:
        w = new QCheckBox(Utf8Text(f.Label), parent);
        break;
    case FieldKind::DayLabel: {
        auto* label = new QLabel(parent);
        label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setMinimumWidth(TextWidth(label, 8));
        w = label;
        break;
    }
    case FieldKind::ErrorMark: {
        auto* mark = new QLabel(QStringLiteral("*"), parent);
        QPalette palette = mark->palette();
        palette.setColor(QPalette::WindowText, Qt::red);
        mark->setPalette(palette);
        // Fixed at one character width plus 4 pixels.
        mark->setFixedWidth(CharWidth(mark) + 4);
        // The mark keeps its place when hidden, so the dates beside it do not move.
        QSizePolicy policy = mark->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        mark->setSizePolicy(policy);
        mark->hide();
        w = mark;
        break;
    }
    case FieldKind::Button:
        w = new QPushButton(Utf8Text(f.Label), parent);
        break;
    }
    w->setObjectName(QString::fromStdString(f.Name));
    return w;
}

namespace {

using Line = std::vector<const char*>;

// A titled box of lines; each line lists field names that are looked up with FindField.
struct FormBox {
    const char* Title;
    std::vector<Line> Lines;
};

// Boxes of form lines: each line holds fields side by side as mark, label and control; the
// last control of a line with fewer fields than the widest runs on to the end.
std::vector<QGridLayout*> FormBoxes(const HeaderTabs& tabs, const std::vector<FormBox>& forms,
                                    QWidget* page, QBoxLayout* into) {
    // pairs is the largest number of fields on any line of any box in this call, and at least 1.
    // Each field takes three columns, so with two fields to the widest line the columns run 0 to 5
    // and last is 5.
    std::size_t pairs = 1;
    for (const FormBox& form : forms)
        for (const Line& line : form.Lines)
            pairs = std::max(pairs, line.size());
    const int last = static_cast<int>(pairs) * 3 - 1;
    std::vector<QGridLayout*> grids;
    for (const FormBox& form : forms) {
        QGroupBox* box = Box(form.Title, page);
        auto* grid = new QGridLayout(box);
        grid->setHorizontalSpacing(6);
        grid->setVerticalSpacing(4);
        for (std::size_t r = 0; r < form.Lines.size(); ++r) {
            const Line& line = form.Lines[r];
            for (std::size_t i = 0; i < line.size(); ++i) {
                // FindField's result is dereferenced, so each name in a line must exist in the
                // field table.
                const FieldInfo& f = *FindField(line[i]);
                const int row = static_cast<int>(r), col = static_cast<int>(i) * 3;
                grid->addWidget(MarkLabel(f.Mark, box), row, col);
                // A check box shows its label in its own text, so its caption column stays empty.
                if (f.Kind != FieldKind::Check)
                    grid->addWidget(Caption(f.Label, box), row, col + 1);
                QWidget* control = tabs.Control(f.Name);
                // The control was made on the page by Make and moves into this box here.
                control->setParent(box);
                // The last field of a line spans from its control column to last. With last at 5,
                // a one-field line puts its control at column 2 with span 5 - 2 + 1 = 4; every
                // other control spans 1.
                const int span = i + 1 == line.size() ? last - (col + 2) + 1 : 1;
                grid->addWidget(control, row, col + 2, 1, span, Qt::AlignLeft | Qt::AlignVCenter);
            }
        }
        // The column after last takes all extra width, so the form columns keep their minimum
        // widths and stay to the left.
        grid->setColumnStretch(last + 1, 1);
        into->addWidget(box);
        grids.push_back(grid);
    }
    return grids;
}

// A table of numbered rows: one column per prefix ("Gbyoname", …), headed by the label of
// its field, the control of row n named prefix + n.
QGroupBox* RowTable(const HeaderTabs& tabs, const std::vector<const char*>& prefixes, int rows,
                    QWidget* page) {
    // Row 0 holds the column captions, taken from each prefix's field number 1. Column 0 holds the
    // row numbers 1 to rows. Every name from prefix + "1" to prefix + rows must be a made control.
    auto* box = new QGroupBox(page);
    auto* grid = new QGridLayout(box);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    for (std::size_t c = 0; c < prefixes.size(); ++c) {
        const FieldInfo& f = *FindField(std::string(prefixes[c]) + "1");
        grid->addWidget(Caption(f.Label, box), 0, static_cast<int>(c) + 1);
    }
    for (int n = 1; n <= rows; ++n) {
        auto* number = new QLabel(QString::number(n), box);
        number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(number, n, 0);
        for (std::size_t c = 0; c < prefixes.size(); ++c) {
            QWidget* control = tabs.Control(std::string(prefixes[c]) + std::to_string(n));
            control->setParent(box);
            grid->addWidget(control, n, static_cast<int>(c) + 1, Qt::AlignLeft);
        }
    }
    grid->setColumnStretch(static_cast<int>(prefixes.size()) + 1, 1);
    return box;
}

// The layout is installed on the page, so each Build function calls this once per page.
QVBoxLayout* PageLayout(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(8);
    return layout;
}

} // namespace

void HeaderTabs::BuildKanjaKihon(QWidget* page) {
    QVBoxLayout* layout = PageLayout(page);
    // Aligns the three boxes of the tab with one another; their widest line has two fields, so
    // each grid has six form columns.
    AlignColumns(FormBoxes(
        *this,
        {{"", {{"PName", "PKana"}, {"Psex", "PBirth"}, {"Pubin", "Padress"}, {"Ptel", "Pkeitai"}}},
         {"連絡先", {{"RName", "Rzokugara"}, {"Raddress"}, {"Rtel", "Rkeitai"}}},
         {"紹介者", {{"Sname", "Stel"}, {"Sadress"}}}},
        page, layout));
    // The tab's legend texts are shown side by side in a box of their own under the form.
    auto* legend = new QGroupBox(page);
    auto* legendLayout = new QHBoxLayout(legend);
    legendLayout->setSpacing(24);
    for (const char* item : TabOf(RecordTab::KanjaKihon).Legend)
        legendLayout->addWidget(Caption(item, legend));
    legendLayout->addStretch(1);
    layout->addWidget(legend);
    layout->addStretch(1);
}

void HeaderTabs::BuildHoken(QWidget* page) {
    QVBoxLayout* layout = PageLayout(page);
    AlignColumns(FormBoxes(
        *this,
        {{"被保険者証等",
          {{"Hhokenno", "Hkigouno"}, {"Hname", "Hzokugara"}, {"Hlimitdate", "Hshikakudate"}}},
         {"保険者", {{"Hhokenname", "Hhokentel"}, {"Hhokenadr"}}},
         {"第一公費", {{"Hkouhino1", "Hjukyuno1"}}},
         {"第二公費", {{"Hkouhino2", "Hjukyuno2"}}},
         {"事業所", {{"Hjname", "Hjtel"}, {"Hjadr"}}}},
        page, layout));
    layout->addStretch(1);
}

void HeaderTabs::BuildKihonShinryo(QWidget* page) {
    QVBoxLayout* layout = PageLayout(page);
    AlignColumns(FormBoxes(
        *this,
        {{"血液型", {{"Ketsueki", "Rh"}}}, {"", {{"HBS", "HCV", "TPHA", "Kinki"}, {"Kousezai"}}}},
        page, layout));

    auto* memos = new QGroupBox(page);
    auto* grid = new QGridLayout(memos);
    // Captions go on even rows with the memo under each. The index i maps to row i / 2 * 2 and
    // column i % 2, so the five memos sit at (0,0), (0,1), (2,0), (2,1) and (4,0).
    const char* names[] = {"kioureki", "kazoureki", "arerugi", "kansensho", "bikou"};
    for (int i = 0; i < 5; ++i) {
        const FieldInfo& f = *FindField(names[i]);
        const int row = i / 2 * 2, col = i % 2;
        grid->addWidget(Caption(f.Label, memos), row, col);
        QWidget* memo = Control(f.Name);
        memo->setParent(memos);
        grid->addWidget(memo, row + 1, col);
    }
    layout->addWidget(memos);
    layout->addStretch(1);
}

void HeaderTabs::BuildRousai(QWidget* page) {
    QVBoxLayout* layout = PageLayout(page);
    std::vector<QGridLayout*> grids;
    // One box per period, numbered 1 to kRousaiPeriods. The field names of period n end in n,
    // except the mark names, which come from the marks table.
    for (int n = 1; n <= ChartRecord::kRousaiPeriods; ++n) {
        const std::string s = std::to_string(n);
        auto* box = new QGroupBox(QString::number(n), page);
        auto* grid = new QGridLayout(box);
        grid->setHorizontalSpacing(6);
        grid->setVerticalSpacing(4);
        auto place = [&](const std::string& name, int row, int col, int span = 1) {
            QWidget* w = Control(name);
            w->setParent(box);
            grid->addWidget(w, row, col, 1, span, Qt::AlignLeft | Qt::AlignVCenter);
        };
        auto label = [&](const std::string& name, int row, int col) {
            grid->addWidget(Caption(FindField(name)->Label, box), row, col);
        };
        // Columns: caption | 自 | from | * | 至 | to | * | 日数 | days.
        label("RByumei" + s, 0, 0);
        // The name control spans columns 1 to 8, the whole width of the period line below it.
        place("RByumei" + s, 0, 1, 8);
        const std::pair<const char*, const char*> periods[] = {{"Rikenfrom", "Rikento"},
                                                               {"Rnyuinfrom", "Rnyuinto"}};
        const char* days[] = {"Rikenday", "Rnyuinday"};
        // The mark names are indexed by n - 1 and hold two periods' worth, so they follow the
        // loop's period count.
        const char* marks[2][2][2] = {{{"Ikfm1Err", "Ikto1Err"}, {"Ninfm1Err", "Ninto1Err"}},
                                      {{"Ikfm2Err", "Ikto2Err"}, {"Ninfm2Err", "Ninto2Err"}}};
        for (int p = 0; p < 2; ++p) {
            // The two date periods use rows 1 and 3; row 2 between them holds Rkoufu.
            const int row = p == 0 ? 1 : 3;
            const std::string from = periods[p].first + s, to = periods[p].second + s;
            // Column 0 shows the group caption of the period's from-field.
            grid->addWidget(Caption(FindField(from)->Group, box), row, 0);
            label(from, row, 1);
            place(from, row, 2);
            place(marks[n - 1][p][0], row, 3);
            label(to, row, 4);
            place(to, row, 5);
            place(marks[n - 1][p][1], row, 6);
            label(days[p] + s, row, 7);
            place(days[p] + s, row, 8);
        }
        label("Rkoufu" + s, 2, 0);
        // Rkoufu goes in column 2, under the from dates, and leaves column 1 empty.
        place("Rkoufu" + s, 2, 2);
        grid->setColumnStretch(9, 1);
        layout->addWidget(box);
        grids.push_back(grid);
    }
    // Aligns all period boxes, so the dates of every period line up with one another.
    AlignColumns(grids);

    auto* remark = new QGroupBox(page);
    auto* remarkLayout = new QVBoxLayout(remark);
    remarkLayout->addWidget(Caption(FindField("Rrousai")->Label, remark));
    QWidget* rrousai = Control("Rrousai");
    rrousai->setParent(remark);
    remarkLayout->addWidget(rrousai);
    layout->addWidget(remark);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Assumes the Button field was made by Make as a QPushButton; the member keeps it for the
    // connection below.
    DaysCalcBtn = static_cast<QPushButton*>(Control("DaysCalcBtn"));
    buttons->addWidget(DaysCalcBtn);
    layout->addLayout(buttons);
    layout->addStretch(1);
    connect(DaysCalcBtn, &QPushButton::clicked, this, [this] { DaysCalcBtnClick(); });
}

void HeaderTabs::BuildGairaiShinryo(QWidget* page) {
    QVBoxLayout* layout = PageLayout(page);
    // Lists, fields by ChartRecord::kRows numbered rows.
    layout->addWidget(RowTable(*this, {"Gbyoname", "Gshoshinbi", "Gshuryobi", "Gtenki"},
                               ChartRecord::kRows, page));
    layout->addStretch(1);
}

void HeaderTabs::BuildNyuinKiroku(QWidget* page) {
    QVBoxLayout* layout = PageLayout(page);
    AlignColumns(FormBoxes(*this,
                           {{"",
                             {{"NShinryoka", "Nbyuto", "Nshujidct"},
                              {"Nnyuinday", "Ntaiinday"},
                              {"NzenkaiNyuinCheck", "Nzenkainyuin", "Nzenkaitaiin"},
                              {"Ntenki", "NtenkiTo"}}}},
                           page, layout));
    layout->addWidget(RowTable(*this, {"NShidan", "NShidanday", "Ntenkiday", "Ntenki"},
                               ChartRecord::kRows, page));
    layout->addStretch(1);
}

void HeaderTabs::BuildHokenKakunin(QWidget* page) {
    QVBoxLayout* layout = PageLayout(page);
    // A single field goes through FormBoxes only to get its mark and caption columns.
    AlignColumns(FormBoxes(*this, {{"", {{"FFutanKubun"}}}}, page, layout));
    auto* box = new QGroupBox(page);
    auto* grid = new QGridLayout(box);
    grid->setHorizontalSpacing(4);
    grid->addWidget(Caption(FindField("Fnendo1")->Label, box), 0, 0);
    // The month caption spans all month columns of row 0.
    grid->addWidget(Caption(FindField("Ftsuki1_1")->Group, box), 0, 1, 1, ChartRecord::kMonths);
    // Row n holds the year field n in column 0 and months 1 to kMonths in columns 1 onward.
    for (int n = 1; n <= ChartRecord::kYears; ++n) {
        QWidget* year = Control("Fnendo" + std::to_string(n));
        year->setParent(box);
        grid->addWidget(year, n, 0);
        for (int m = 1; m <= ChartRecord::kMonths; ++m) {
            QWidget* month = Control("Ftsuki" + std::to_string(n) + "_" + std::to_string(m));
            month->setParent(box);
            grid->addWidget(month, n, m);
        }
    }
    grid->setColumnStretch(ChartRecord::kMonths + 1, 1);
    layout->addWidget(box);
    layout->addStretch(1);
}

void HeaderTabs::BuildKeyword(QWidget* page) {
    QVBoxLayout* layout = PageLayout(page);
    auto* box = new QGroupBox(page);
    auto* grid = new QGridLayout(box);
    grid->setHorizontalSpacing(8);
    const char* headings[] = {"キーラベル", "キーワード", "クリア", "追加"};
    for (int c = 0; c < 4; ++c)
        grid->addWidget(Caption(headings[c], box), 0, c,
                        c >= 2 ? Qt::AlignHCenter : Qt::Alignment());
    for (int n = 1; n <= kKeywordCount; ++n) {
        const std::string s = std::to_string(n);
        // The caption starts with the field's label; KeywordShow and ApplyKeyLabels later replace
        // it with the label from the settings.
        KeyLabel[n - 1] = Caption(FindField(KeyBoxName(n))->Label, box);
        KeyLabel[n - 1]->setObjectName(QString::fromStdString("KeyLabel" + s));
        KeyLabel[n - 1]->setMinimumWidth(TextWidth(box, 20));
        KeyBox[n - 1] = static_cast<QComboBox*>(Control(KeyBoxName(n)));
        KeyBox[n - 1]->setParent(box);
        ClrBtn[n - 1] = new QPushButton(Utf8Text("×"), box);
        ClrBtn[n - 1]->setObjectName(QString::fromStdString("Clr" + s + "Btn"));
        AddBtn[n - 1] = new QPushButton(Utf8Text("＋"), box);
        AddBtn[n - 1]->setObjectName(QString::fromStdString("Add" + s + "Btn"));
        for (QPushButton* b : {ClrBtn[n - 1], AddBtn[n - 1]}) {
            b->setFixedSize(28, 24);
            // With TabFocus only, clicking a button leaves the focus where it was, on the keyword
            // box.
            b->setFocusPolicy(Qt::TabFocus);
        }
        ClrBtn[n - 1]->setToolTip(Utf8Text("クリア"));
        AddBtn[n - 1]->setToolTip(Utf8Text("追加"));
        grid->addWidget(KeyLabel[n - 1], n, 0);
        grid->addWidget(KeyBox[n - 1], n, 1);
        grid->addWidget(ClrBtn[n - 1], n, 2, Qt::AlignHCenter);
        grid->addWidget(AddBtn[n - 1], n, 3, Qt::AlignHCenter);
        // n is captured by value, so each button reports its own row.
        connect(ClrBtn[n - 1], &QPushButton::clicked, this, [this, n] { ClrBtnClick(n); });
        connect(AddBtn[n - 1], &QPushButton::clicked, this, [this, n] { AddBtnClick(n); });
    }
    grid->setColumnStretch(4, 1);
    layout->addWidget(box);

    auto* buttons = new QHBoxLayout;
    GetIjiInfoBtn = new QPushButton(Utf8Text("取り込み"), page);
    GetIjiInfoBtn->setObjectName("GetIjiInfoBtn");
    buttons->addWidget(GetIjiInfoBtn);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);
}

// Returns nullptr for a name with no control; callers here dereference the result, so they must
// ask only for made fields.
QWidget* HeaderTabs::Control(std::string_view name) const {
    auto it = controls_.find(name);
    return it == controls_.end() ? nullptr : it->second.Widget;
}

// Builds one entry per control from its widget, by kind. Text is stored as Shift-JIS, radio
// buttons give an index, and check boxes and error marks give a flag.
FieldView HeaderTabs::ReadFields() const {
    FieldView view;
    for (const auto& [name, e] : controls_) {
        FieldValue& v = view[name];
        switch (e.Info->Kind) {
        case FieldKind::Text:
        case FieldKind::Date:
            v.Text = QStringToSjis(static_cast<QLineEdit*>(e.Widget)->text());
            break;
        case FieldKind::Memo:
            v.Text = MemoFromWidget(static_cast<QPlainTextEdit*>(e.Widget)->toPlainText());
            break;
        case FieldKind::Choice: {
            auto* box = static_cast<QComboBox*>(e.Widget);
            std::vector<std::string> items;
            for (int i = 0; i < box->count(); ++i)
                items.push_back(QStringToSjis(box->itemText(i)));
            v.Text = QStringToSjis(box->currentText());
            // ChoiceIndex is given the typed text, the items in Shift-JIS and the box's current
            // index, and returns the index that is stored.
            v.Index = ChoiceIndex(v.Text, items, box->currentIndex());
            break;
        }
        case FieldKind::Radio:
            v.Index = static_cast<OptionButtons*>(e.Widget)->Index();
            break;
        case FieldKind::Check:
            v.Flag = static_cast<QCheckBox*>(e.Widget)->isChecked();
            break;
        case FieldKind::DayLabel:
            v.Text = QStringToSjis(static_cast<QLabel*>(e.Widget)->text());
            break;
        case FieldKind::ErrorMark:
            // A shown error mark reads as true; the mark's text is not stored.
            v.Flag = !e.Widget->isHidden();
            break;
        case FieldKind::Button:
            // view[name] above has already added an entry, so buttons are removed again and never
            // appear in the view.
            view.erase(name);
            break;
        }
    }
    return view;
}

// Writes only the names present in view; names with no control are skipped, and controls missing
// from view keep their contents.
void HeaderTabs::ShowFields(const FieldView& view) {
    for (const auto& [name, v] : view) {
        auto it = controls_.find(name);
        if (it == controls_.end())
            continue;
        QWidget* w = it->second.Widget;
        switch (it->second.Info->Kind) {
        case FieldKind::Text:
        case FieldKind::Date:
            static_cast<QLineEdit*>(w)->setText(SjisToQString(v.Text));
            break;
        case FieldKind::Memo:
            static_cast<QPlainTextEdit*>(w)->setPlainText(MemoToWidget(v.Text));
            break;
        case FieldKind::Choice: {
            auto* box = static_cast<QComboBox*>(w);
            // An index inside the item list selects that item. Otherwise the box is cleared and
            // the stored text is typed back, so with 5 items an index of 7 or -1 still shows the
            // text.
            if (v.Index >= 0 && v.Index < box->count()) {
                box->setCurrentIndex(v.Index);
            } else {
                box->setCurrentIndex(-1);
                box->setEditText(SjisToQString(v.Text));
            }
            break;
        }
        case FieldKind::Radio:
            static_cast<OptionButtons*>(w)->SetIndex(v.Index);
            break;
        case FieldKind::Check:
            static_cast<QCheckBox*>(w)->setChecked(v.Flag);
            break;
        case FieldKind::DayLabel:
            static_cast<QLabel*>(w)->setText(SjisToQString(v.Text));
            break;
        case FieldKind::ErrorMark:
            w->setHidden(!v.Flag);
            break;
        case FieldKind::Button:
            break;
        }
    }
}

// Only day labels and error marks are written back, so the fields the user is editing keep their
// on-screen text.
void HeaderTabs::ShowOutputs(const FieldView& view) {
    FieldView outputs;
    for (const auto& [name, v] : view)
        if (const FieldInfo* f = FindField(name);
            f && (f->Kind == FieldKind::DayLabel || f->Kind == FieldKind::ErrorMark))
            outputs[name] = v;
    ShowFields(outputs);
}

void HeaderTabs::ClearRecord(ChartRecord& record) {
    FieldView view = ReadFields();
    // Reads every control, has the record function clear the view and the record, then writes
    // every control back.
    pendlar::ClearRecord(view, record);
    ShowFields(view);
}

bool HeaderTabs::CheckOutpatientRecord(ChartRecord& record, UserInterface& ui) {
    FieldView view = ReadFields();
    // Results of the check go back only to the outputs, as in DaysCalcBtnClick.
    const bool ok = pendlar::CheckOutpatientRecord(view, record, calendar_, ui);
    ShowOutputs(view);
    return ok;
}

bool HeaderTabs::CheckInpatientRecord(ChartRecord& record, UserInterface& ui) {
    // Nothing is written back after the inpatient check.
    return pendlar::CheckInpatientRecord(ReadFields(), record, calendar_, ui);
}

void HeaderTabs::DaysCalcBtnClick() {
    FieldView view = ReadFields();
    // Counts the days with the HeaderOut setting and the calendar, then shows only the outputs.
    CountDays(view, settings_.HeaderOut, calendar_);
    ShowOutputs(view);
}

void HeaderTabs::ClrBtnClick(int n) {
    // at() checks the range of n - 1.
    QComboBox* box = KeyBox.at(n - 1);
    box->setCurrentIndex(-1);
    box->clearEditText();
}

void HeaderTabs::AddBtnClick(int n) {
    FieldView view;
    // AddKeyword is given a view holding only this row's typed text.
    view[KeyBoxName(n)].Text = QStringToSjis(KeyBox.at(n - 1)->currentText());
    AddKeyword(keywords_, view, n);
    QComboBox* box = KeyBox[n - 1];
    // The typed text is saved before the new item, the last entry of keyword list n, is added, and
    // is then put back into the edit.
    const QString text = box->currentText();
    box->addItem(SjisToQString(keywords_.List(n).back()));
    box->setEditText(text);
}

void HeaderTabs::KeywordShow() {
    // The focus goes to the holder before the labels are refreshed from the settings.
    KeyPrompt->setFocus();
    for (int n = 1; n <= kKeywordCount; ++n)
        KeyLabel[n - 1]->setText(SjisToQString(settings_.KeyLabel[n - 1]));
}

// Pages with no holder are ignored. The keyword page refreshes its labels as well as taking the
// focus.
void HeaderTabs::TabShow(QWidget* page) {
    auto it = holders_.find(page);
    if (it == holders_.end())
        return;
    if (it->second == KeyPrompt)
        KeywordShow();
    else
        it->second->setFocus();
}

// Refills every keyword box from keywords_. The signal blocker keeps the box's signals quiet while
// it is cleared and refilled, and the typed text is put back with nothing selected.
void HeaderTabs::ShowKeywordLists() {
    for (int n = 1; n <= kKeywordCount; ++n) {
        QComboBox* box = KeyBox[n - 1];
        const QString text = box->currentText();
        const QSignalBlocker block(box);
        box->clear();
        for (const std::string& item : keywords_.List(n))
            box->addItem(SjisToQString(item));
        box->setCurrentIndex(-1);
        box->setEditText(text);
    }
}

// A keyword row whose UseKeyLabel setting is false has its label, box and both buttons hidden; the
// label text is still updated.
void HeaderTabs::ApplyKeyLabels() {
    for (int n = 1; n <= kKeywordCount; ++n) {
        const bool use = settings_.UseKeyLabel[n - 1];
        for (QWidget* w : std::initializer_list<QWidget*>{KeyLabel[n - 1], KeyBox[n - 1],
                                                          ClrBtn[n - 1], AddBtn[n - 1]})
            w->setHidden(!use);
        KeyLabel[n - 1]->setText(SjisToQString(settings_.KeyLabel[n - 1]));
    }
}

} // namespace pendlar
