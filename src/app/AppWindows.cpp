/*
 * Builds every window of the program and links them. The main form is made first and owned by
 * MainForm. Each dialog is then created with the main form, kept as a pointer field and appended
 * to InCreationOrder in the order built. Once all of them exist, the dialogs that open others are
 * given their partners, and the whole set is handed to the main form. That hand-over comes last
 * because the main form reads several of the pointers as soon as it receives them.
 */
#include "app/AppWindows.h"

#include "app/InfoUnit.h"
#include "app/MainUnit.h"
#include "intake/ui/BigImageUnit.h"
#include "intake/ui/DeleteWarningUnit.h"
#include "intake/ui/ReadSettingUnit.h"
#include "intake/ui/ShowImageUnit.h"
#include "logs/ui/ErrorLogUnit.h"
#include "logs/ui/LogFileUnit.h"
#include "logs/ui/LogWarningUnit.h"
#include "pdf/ui/PdfWriteForm.h"
#include "pdf/ui/WriteSettingUnit.h"
#include "qrcode/ui/FaceUnit.h"
#include "qrcode/ui/PrintExecUnit.h"
#include "qrcode/ui/PrintFormatUnit.h"
#include "qrcode/ui/PrintPanelSetUnit.h"
#include "qrcode/ui/PrintSetUnit.h"
#include "qrcode/ui/QRImagePropertyUnit.h"
#include "qrcode/ui/TestDataUnit.h"
#include "qrcode/ui/TextPropertyUnit.h"
#include "record/ui/KeyMainteUnit.h"
#include "store/ui/AppendSetUnit.h"
#include "store/ui/DBSearchUnit.h"
#include "store/ui/DBUnit.h"
#include "store/ui/FileSetUnit.h"
#include "store/ui/NotMakeFolderUnit.h"
#include "util/ui/TimeSettingUnit.h"

namespace pendlar {

ApplicationWindows::ApplicationWindows() = default;
ApplicationWindows::~ApplicationWindows() = default;

// A null ui is passed on to TMainForm, whose constructor then builds its own Qt-based interface. A
// non-null ui is used as given, which lets the forms run against another UserInterface.
std::unique_ptr<ApplicationWindows> CreateApplicationWindows(UserInterface* ui) {
    auto w = std::make_unique<ApplicationWindows>();
    w->MainForm = std::make_unique<TMainForm>(ui);
    TMainForm* main = w->MainForm.get();
    // Records a window in InCreationOrder and returns the same pointer, so that storing a field
    // and recording its order happen in one expression. The generic parameter keeps each pointer's
    // own type for the field it is assigned to.
    auto add = [&w](auto* window) {
        w->InCreationOrder.push_back(window);
        return window;
    };
    // The main form heads the creation order, ahead of every dialog.
    add(main);
    w->ReadSet = add(new TReadSet(main));
    w->ImageShow = add(new TImageShow(main->UI(), main));
    w->Log = add(new TLog(main, main->Logs, *main->Registory, main->UI()));
    w->info = add(new Tinfo(main));
    w->PdfWriteForm = add(new TPdfWriteForm(main));
    w->NotMakeFolder = add(new TNotMakeFolder(main));
    w->FaceForm = add(new TFaceForm(main, *main->Registory, main->UI()));
    w->PrintFormatForm = add(new TPrintFormatForm(main, *main->Registory, main->UI()));
    w->TxtAtrForm = add(new TTxtAtrForm(main));
    w->QRimgAtrForm = add(new TQRimgAtrForm(main));
    w->PrintSetForm = add(new TPrintSetForm(main));
    w->PrintPanelSetForm = add(new TPrintPanelSetForm(main));
    w->PrintExecForm = add(new TPrintExecForm(main));
    w->ErrorLogForm = add(new TErrorLogForm(main, main->Logs, main->UI()));
    w->FileSetForm = add(new TFileSetForm(main));
    w->TestDataForm = add(new TTestDataForm(main));
    w->DeleteWarningForm = add(new TDeleteWarningForm(main));
    w->LogWarningForm = add(new TLogWarningForm(main));
    w->DBSearchForm = add(new TDBSearchForm(main, *main->Registory, *main->Database, main->UI()));
    w->TimeSet = add(new TTimeSet(main));
    w->WriteSetForm = add(new TWriteSetForm(main));
    // One warning window for the folder clearing, whichever command asks.
    w->WriteSetForm->DeleteWarningForm = w->DeleteWarningForm;
    w->KeyMainteForm = add(new TKeyMainteForm(main));
    w->DBForm = add(new TDBForm(main, main->UI()));
    w->AppendSetForm = add(new TAppendSetForm(main));
    w->BigImageForm = add(new TBigImageForm(main));
    // Done after both print forms and their sub-dialogs exist, since SetWindows stores those
    // pointers.
    w->FaceForm->SetWindows(w->PrintFormatForm, w->PrintSetForm);
    w->PrintFormatForm->SetWindows(w->TxtAtrForm, w->QRimgAtrForm, w->PrintPanelSetForm,
                                   w->TestDataForm, w->PrintExecForm);
    // Must follow every assignment above. SetWindows immediately passes ReadSet, DeleteWarningForm
    // and BigImageForm to the intake panels, and the click handlers read the other fields.
    main->SetWindows(w.get());
    return w;
}

} // namespace pendlar
