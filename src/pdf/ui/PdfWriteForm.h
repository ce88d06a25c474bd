// The hidden window of the header-page layouts. The layouts themselves are data of the
// chart composition (pdf/chart/HeaderLayouts) and nobody ever shows this window: it is an
// empty captionless dialog that the program still creates in its place in the window list,
// so that every window is created once, in the program's order.
#pragma once

#include "util/ui/QtText.h"

#include <QDialog>

namespace pendlar {

class TPdfWriteForm : public QDialog {
public:
    explicit TPdfWriteForm(QWidget* parent = nullptr) : QDialog(parent) {
        setObjectName("PdfWriteForm");
        setWindowTitle(Utf8Text(""));
    }
};

} // namespace pendlar
