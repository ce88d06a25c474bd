// Page intake and the page check list: the page list of the chart being filed with its
// thumbnails, every command that takes pages in, the two raw-page tabs with the QR frame,
// the patient number read from the first page, and reordering, deleting and captioning
// pages.
//
// The class holds the logic and the state; the window it belongs to is reached through
// IntakeHost (controls, tabs, the thumbnail view, dialogs of its own) and the person through
// UserInterface. Nothing here knows the toolkit, so every flow runs in tests without one.
#pragma once

#include "intake/BatchSplit.h"
#include "intake/PageList.h"
#include "intake/QRFrameTracker.h"
#include "intake/ReadSettings.h"
#include "intake/scanner/ScannerSource.h"
#include "util/Bitmap.h"
#include "util/UserInterface.h"

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pendlar {

class TDicomImage;
class TQRDecode;
class ThumbnailQueue;
class TRegistory;
struct TLogs;

// A failure of one page during an intake; its message (Shift-JIS) is shown as it is.
class EIntakeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class IntakeTab { PageCheck, PatientCheck, QRFrame, Other };

// Mouse buttons and modifier keys as the thumbnail view reports them.
enum class MouseButton { Left, Middle, Right };
enum ModifierKey : unsigned { NoKey = 0, ShiftKey = 1, CtrlKey = 2, AltKey = 4 };

// What a mouse release over the thumbnail view asks for.
enum class PageViewAction { None, Select, Delete, ShowFullSize, OpenEditor };
PageViewAction PageViewActionFor(MouseButton button, unsigned modifiers);

struct ImageSaveChoice {
    std::string Path;    // Shift-JIS
    int FilterIndex = 1; // 1-based index of the chosen filter
};

// The window side of the intake. Every member has a harmless default so that tests and
// tools override only what they look at.
class IntakeHost {
public:
    virtual ~IntakeHost() = default;

    virtual void HideCommercial() {}
    virtual void LockControls(bool /*lock*/) {}
    virtual void ActivatePageCheckTab() {}
    virtual IntakeTab ActiveTab() const { return IntakeTab::PageCheck; }
    // Disables PrintBtn and EraseBtn, and SaveButton too when asked.
    virtual void DisableChartButtons(bool /*saveButtonToo*/) {}
    virtual void CheckSaveReady() {}
    virtual void UpdateTabVisibility() {}
    // IdEdit receives the patient number (Shift-JIS).
    virtual void SetPatientNumber(const std::string& /*text*/) {}
    virtual void SetTwainReadEnabled(bool /*enabled*/) {}

    // A multi-select open dialog: nullopt when cancelled, an empty list when nothing was
    // chosen. Paths are Shift-JIS, in the dialog's order.
    virtual std::optional<std::vector<std::string>> ChooseOpenFiles(const FileDialogSpec&) {
        return std::nullopt;
    }
    // The save dialog of an acquired image; nullopt when cancelled.
    virtual std::optional<ImageSaveChoice> ChooseImageSaveFile(const FileDialogSpec&) {
        return std::nullopt;
    }
    // The warning window before the scanner folder is emptied; true for "Ok".
    virtual bool ConfirmFolderClear(const std::string& /*sjisFolder*/) { return false; }
    // The scanner chooser: the index of the chosen device, or nullopt.
    virtual std::optional<int> ChooseScanner(const std::vector<ScannerDevice>&) {
        return std::nullopt;
    }

    // The thumbnail view mirrors PageIntake::ViewItems(); these say what changed.
    virtual void ViewCleared() {}
    virtual void ViewItemAdded(int /*index*/) {}
    virtual void ViewItemsChanged(int /*first*/, int /*last*/) {}
    virtual void ViewLastItemRemoved() {}
    virtual void ThumbnailsReset() {}
    virtual void ThumbnailReplaced(int /*imageIndex*/) {}

    // The raw-page tabs: show PageIntake::FirstPage() in Image1, SecondPage() in Image2
    // (or hide Image2), FirstPage() at full size in Image3, and XOR a frame onto Image3.
    virtual void ShowFirstPage() {}
    virtual void ShowSecondPage(bool /*visible*/) {}
    virtual void ShowQRPage() {}
    virtual void XorFrame(const QRFrameRect&) {}

    // The full-size viewer and the page editor for page `index`.
    virtual void OpenBigImage(int /*index*/) {}
    virtual void OpenPageEditor(int /*index*/) {}
};

class PageIntake {
public:
    PageIntake(TRegistory& settings, TLogs& logs, UserInterface& ui, TDicomImage& dicom,
               TQRDecode& decoder, IntakeHost& host);
    ~PageIntake();
    PageIntake(const PageIntake&) = delete;
    PageIntake& operator=(const PageIntake&) = delete;

    // Threads that make the thumbnails of an intake ahead of the page being added:
    // 0 one per processor (the default), 1 none (every thumbnail on the calling thread).
    // The pages, thumbnails, texts and log lines are the same either way.
    void SetThumbnailThreads(int threads) { thumbnailThreads_ = threads; }
    // With BatchSplit on, the thumbnails of a chart are made from the pages as the
    // cover-sheet check decoded them, which saves the intake a second decode of every page.
    // They differ a little from the intake's own (made from a finer picture), so only a
    // station where nobody looks at them asks for it; the pages refused and their messages
    // are the same.
    void SetThumbnailsFromCoverCheck(bool on) { thumbnailsFromCheck_ = on; }
    // With BatchSplit on, called for every page the cover-sheet check decodes, on its worker
    // thread (see DecodedPageFn); empty: none.
    void SetDecodedPageHook(DecodedPageFn hook) { decodedPage_ = std::move(hook); }

    // --- the page list ---
    const std::vector<APageList>& Pages() const { return pages_; }
    std::vector<APageList>& Pages() { return pages_; }
    const ThumbnailImageList& ThumbNailList() const { return thumbs_; }
    struct ViewItem {
        int ImageIndex = -1;
        std::string Caption;
        friend bool operator==(const ViewItem&, const ViewItem&) = default;
    };
    const std::vector<ViewItem>& ViewItems() const { return items_; }

    void ClearPageList();
    void ResetThumbnailList();
    void AddPageRecord(const std::string& path);
    int MakeThumbnail(const std::string& path);
    void RedrawThumbnail(const std::string& path, int index);
    bool RebuildPageView();
    bool OpenDicomPage(const std::string& path, bool withText);
    // The lines OpenDicomPage took from the last DICOM file.
    const std::vector<std::string>& IntakeTextList() const { return textList_; }

    // Where the file of a page lies: the scanner folder and the file-name part of `path`.
    std::string PageFile(const std::string& path) const;

    // The files (Shift-JIS, as PageFile gives them) this chart's intake took in, in intake
    // order: every page that reached the page list since it was last emptied, including the
    // pages the clerk removed from it since. A file the intake stopped at, or one that was
    // never listed, is not among them, so clearing the scanner folder after a save deletes
    // these and nothing else.
    const std::vector<std::string>& TakenFiles() const { return taken_; }

    // The page the last intake command stopped at, with the message it was refused with
    // (both Shift-JIS); nullopt when that intake took every page it meant to.
    struct IntakeFailure {
        std::string File;
        std::string Message;
    };
    const std::optional<IntakeFailure>& LastFailure() const { return lastFailure_; }

    // --- a stack of charts in the scanner folder (BatchSplit on) ---
    // With BatchSplit on, the scanner-folder intake cuts the folder's pages into charts at
    // their cover sheets (intake/BatchSplit.h) and takes the first chart only; adding pages
    // takes the new pages of the chart in the page list. These say which chart it took: all
    // its files (also those after a page the intake stopped at) and the verdict on its first
    // page; nullopt when the page list holds no chart of a stack.
    const std::optional<BatchChart>& BatchChartTaken() const { return batchChart_; }
    // The charts of the stack after the one taken.
    int BatchChartsLeft() const { return batchLeft_; }
    // With SkipBlankPages on: how many blank pages the last scanner-folder intake left out
    // of the folder's pages, and the review folder it moved them to (Shift-JIS; empty when
    // it left none out).
    int BlankPagesLeftOut() const { return blankLeftOut_; }
    const std::string& BlankPagesFolder() const { return blankFolder_; }
    // The frame the cover-sheet check uses while none is drawn on the QR-frame tab (a
    // station's --qr-frame); nullopt: the symbol's place in the cover-sheet layout.
    void SetCoverSheetFrame(const std::optional<CoverSheetZone>& frame) { stationFrame_ = frame; }
    // Replaces the cover-sheet check of the files (tests script their verdicts); empty: the
    // check of intake/coversheet on the files of the scanner folder.
    void SetCoverSheetCheck(CoverSheetCheckFn check) { coverCheck_ = std::move(check); }
    // The chart in the page list was filed. With BatchSplit on, the files it took in are not
    // taken again while they stay in the scanner folder unchanged (FolderClear off, or a
    // file that could not be deleted), so the next intake goes on with the next chart.
    void ChartFiled();

    // --- commands ---
    void ScannerReadClick(bool addPages);
    void ImageReadClick(bool addPages);
    void ReadFilesClick();
    void ScanFolderClearClick();
    // "カルテを保留フォルダーへ移す": a chart of a stack that cannot be filed here (no cover
    // sheet, a page that cannot be read) goes, after a question, whole into the review
    // folder (intake/ReviewFolder.h) and the page list empties, so that the next 取込
    // goes on with the next chart. Does nothing without a chart of a stack.
    void ReviewMoveClick();
    void TwainSourceMenuClick();
    void TwainReadMenuClick();
    // The intake settings dialog was confirmed with these values.
    void ReadSetConfirmed(const ReadSettings& values);
    void ShowTabPages();
    void PatientCheck();
    void ShowQRFramePage();

    // --- the QR frame on the QR-frame tab ---
    void Image3MouseDown(int x, int y);
    void Image3MouseMove(int x, int y);
    void Image3MouseUp(int x, int y);
    const QRFrameTracker& Frame() const { return frame_; }
    bool PageShown() const { return pageShown_; }
    // The chart record was reset: the raw page must be shown again before a frame is drawn.
    void ResetForNewChart();

    const Bitmap& FirstPage() const { return firstPage_; }
    const Bitmap& SecondPage() const { return secondPage_; }

    // --- the page check list ---
    int SelectedPage() const { return selected_; }
    void SetSelectedPage(int index) { selected_ = index; }
    // `itemUnder` is the index of the item under the pointer, or -1.
    void ListView1MouseUp(MouseButton button, unsigned modifiers, int itemUnder);
    void ListView1StartDrag();
    // True when the drop would be accepted.
    bool ListView1DragOver(bool sourceIsPageView, int itemUnder);
    // `target` is the item dropped on, or -1 for empty space.
    void ListView1DragDrop(int target);
    void PageDeleteMenuClick();
    // A caption edited in place; returns the text the item shows afterwards.
    std::string ListView1Edited(int index, const std::string& text);
    void PageRedispMenuClick();
    // The page editor closed on page `index` with these results.
    void PageEditorClosed(int index, const std::string& caption,
                          const std::vector<std::string>& noteLines, bool fileRewritten);

    const TRegistory& Settings() const { return settings_; }

    // --- the scanner ---
    void SetScanner(ScannerSource* scanner) { scanner_ = scanner; }
    const std::string& ChosenScanner() const { return chosenScanner_; }

    static constexpr std::size_t kCaptionBytes = 18;
    static constexpr std::size_t kEditorCaptionBytes = 16;

private:
    class ThumbnailPlan;
    // Adds the pages of `order` in that order (skipping names already listed when adding),
    // with their thumbnails made ahead on the worker threads; then the first page is the
    // selected one, status panel 0 shows the page count and the raw-page tabs are redrawn.
    void TakePages(const std::vector<std::string>& order, bool addPages);
    // Starts making the thumbnails of `paths`, the pages about to be added in this order.
    void PlanThumbnails(const std::vector<std::string>& paths);
    void SubmitPlannedThumbnails();
    std::optional<Bitmap> PageThumbnail(const std::string& path);
    // The size of the thumbnails the list takes now.
    CheckThumbnails ThumbnailSize() const;

    enum class RawLoad { Loaded, Silent, CannotOpen, Unsupported };
    RawLoad LoadRawPage(const std::string& path, bool dicomAllowed, Bitmap& into);
    bool ReportRawLoad(RawLoad result);
    void ReadQRNumber();
    void ReadFileNameNumber();
    void ApplyFrameStep(const QRFrameTracker::Step& step);
    void RewriteItems(int first, int last);
    void SetStatus(int panel, const char* utf8);
    // With BatchSplit on: the pages of the chart of the stack to take, from the listed
    // names in intake order (the files already filed left out); sets the chart taken.
    std::vector<std::string> BatchChartOrder(const std::vector<std::string>& order, bool addPages);
    // Status panel 1 names the page the intake stopped at; false when it stopped at none.
    bool ShowFailedPage();
    // With SkipBlankPages on: moves the blank pages among `names` (as listed in the scanner
    // folder) into a review folder and takes them out of `names`.
    void LeaveOutBlankPages(std::vector<std::string>& names);

    TRegistory& settings_;
    TLogs& logs_;
    UserInterface& ui_;
    TDicomImage& dicom_;
    TQRDecode& decoder_;
    IntakeHost& host_;
    ScannerSource* scanner_ = nullptr;

    std::vector<APageList> pages_;
    std::vector<std::string> taken_;
    std::optional<BatchChart> batchChart_;
    int batchLeft_ = 0;
    std::optional<CoverSheetZone> stationFrame_;
    CoverSheetCheckFn coverCheck_;
    CoverSheetChecks coverChecks_;
    std::map<std::string, FileStamp> filed_;    // by file name
    std::map<std::string, FileStamp> notBlank_; // pages judged to carry something, by name
    int blankLeftOut_ = 0;
    std::string blankFolder_;
    std::optional<IntakeFailure> lastFailure_;
    ThumbnailImageList thumbs_;
    std::vector<ViewItem> items_;
    std::vector<std::string> textList_;

    Bitmap firstPage_, secondPage_;
    bool pageShown_ = false;
    QRFrameTracker frame_;

    int selected_ = -1;
    int dragItem_ = -1;
    bool dragStarted_ = false;
    std::string chosenScanner_;

    int thumbnailThreads_ = 0;
    bool thumbnailsFromCheck_ = false;
    DecodedPageFn decodedPage_;
    std::unique_ptr<ThumbnailQueue> ahead_;
    std::vector<std::string> planned_;
    std::size_t plannedNext_ = 0;
};

} // namespace pendlar
