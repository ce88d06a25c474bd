// The peak memory of one page load, one thumbnail or one scanner-folder intake, for
// bench/intake/peak-memory. It prints what happened and the process's peak resident size:
//
//   intake_peak_memory load FILE              the full-size load of the raw-page tabs
//   intake_peak_memory thumbnail FILE         the decode of the intake's thumbnail (192 px)
//   intake_peak_memory intake FOLDER THREADS  the intake of a scanner folder ("取込")
//
// It uses only entry points the intake has had for long, so the same source measures an
// older revision too.
#include "intake/PageIntake.h"
#include "intake/PageList.h"
#include "intake/codecs/ImageFile.h"
#include "intake/dicom/DicomImage.h"
#include "logs/Logs.h"
#include "qrdecode/QRDecode.h"
#include "settings/Registory.h"
#include "util/FileSystem.h"
#include "util/ScriptedUserInterface.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/resource.h>

namespace {

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int Usage() {
    std::fprintf(stderr, "usage: intake_peak_memory load|thumbnail FILE\n"
                         "       intake_peak_memory intake FOLDER THREADS\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    using namespace pendlar;
    if (argc < 3)
        return Usage();
    const std::string mode = argv[1];
    std::string outcome;
    if (mode == "load") {
        std::string error;
        const std::optional<Bitmap> image = LoadImageFile(argv[2], &error);
        outcome = image ? "loaded " + std::to_string(image->Width()) + " x " +
                              std::to_string(image->Height())
                        : "refused: " + error;
    } else if (mode == "thumbnail") {
        std::string error;
        const std::optional<std::string> content = ReadWholeFile(argv[2]);
        std::optional<ThumbnailSource> source;
        if (content)
            source = DecodeImageForThumbnail(*content, 192, 192, &error);
        if (source) {
            const Bitmap thumb = MakeThumbnailBitmap(source->Image, source->FullWidth,
                                                     source->FullHeight, 192, false);
            outcome = "thumbnail of " + std::to_string(source->FullWidth) + " x " +
                      std::to_string(source->FullHeight);
        } else {
            outcome = "refused: " + error;
        }
    } else if (mode == "intake" && argc == 4) {
        TRegistory settings;
        settings.ScannerDir = argv[2];
        settings.ImSize = 4;
        TLogs logs;
        ScriptedUserInterface ui;
        TDicomImage dicom(ui);
        TQRDecode decoder;
        IntakeHost host;
        PageIntake intake(settings, logs, ui, dicom, decoder, host);
        intake.SetThumbnailThreads(std::atoi(argv[3]));
        intake.ScannerReadClick(false);
        outcome = std::to_string(intake.Pages().size()) + " pages taken" +
                  (ui.Messages.empty() ? "" : ", stopped");
    } else {
        return Usage();
    }
    std::printf("%s\npeak %ld KB\n", outcome.c_str(), PeakKilobytes());
    return 0;
}
