#include "app/FeederScanDialog.h"

#include "app/FeederScan.h"
#include "util/ui/QtText.h"

#include <QApplication>
#include <QProgressDialog>

namespace pendlar {

FeederScanResult RunFeederScanDialog(QWidget* parent, FeederScan& scan,
                                     const FeederScanOptions& options) {
    QProgressDialog dialog(parent);
    dialog.setObjectName("FeederScanDialog");
    dialog.setWindowTitle(Utf8Text("連続読み取り"));
    dialog.setCancelButtonText(Utf8Text("キャンセル"));
    // The number of sheets in the feeder is not known: a busy bar, no percentage.
    dialog.setRange(0, 0);
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    dialog.setMinimumDuration(0);
    dialog.setMinimumWidth(360);
    dialog.setWindowModality(Qt::ApplicationModal);

    // The run holds the event loop; the dialog's own events (the cancel button, the bar)
    // run whenever the scan asks whether to stop, and a page's text shows at once.
    scan.OnStart = [&dialog] {
        dialog.show();
        QApplication::processEvents();
    };
    scan.OnProgress = [&dialog](const std::string& sjisText) {
        dialog.setLabelText(SjisToQString(sjisText));
        QApplication::processEvents();
    };
    scan.StopRequested = [&dialog] {
        QApplication::processEvents();
        return dialog.wasCanceled();
    };
    scan.OnEnd = [&dialog] { dialog.hide(); };
    const FeederScanResult result = scan.Run(options);
    scan.OnStart = nullptr;
    scan.OnProgress = nullptr;
    scan.StopRequested = nullptr;
    scan.OnEnd = nullptr;
    return result;
}

} // namespace pendlar
