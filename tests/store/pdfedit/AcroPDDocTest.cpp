/*
 * Tests CAcroPDDoc by reading back what it saves with outside tools: qpdf, pdftotext and python3.
 * Each test writes a small base PDF whose pages are labelled "B1…Bn" with WriteSmallPdf. The
 * fixture also writes an add file of pages A1–A3. InsertAndSave opens both files, inserts every
 * add page after a given index and saves the base over itself. The checks then compare page
 * labels, the outline as "title>page" text, the result of qpdf --check, the encryption settings
 * and the file's state after a failed write.
 */
#include "store/pdfedit/AcroPDDoc.h"

#include "SmallPdf.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <sys/stat.h>

namespace pendlar {
namespace {

using test::OutlineOf;
using test::PageLabels;
using test::QpdfChecks;
using test::ReadFile;
using test::WriteFile;
using test::WriteSmallPdf;

// Every check reads its result through these programs, so SetUp skips a test instead of failing it
// when any one of them is missing.
bool HaveOracles() {
    return test::HaveProgram("qpdf") && test::HaveProgram("pdftotext") &&
           test::HaveProgram("python3");
}

// The pages to insert: A1 … A3, with an outline that reaches its pages in every way a
// destination can be written: A1 by a name of the catalog's /Dests, its child A2 (closed
// under A1) by a GoTo action, A3 by a string of the /Names tree.
void WriteAddFile(const std::filesystem::path& path) {
    // The writer can only produce plain destination arrays. The file is therefore written to a
    // side path first, rewritten through qpdf into the three destination forms, and the side file
    // is removed.
    const std::filesystem::path plain = path.string() + ".plain.pdf";
    {
        TPdfDoc doc;
        doc.SetUseOutlines(true);
        doc.NewDoc();
        TPdfOutlineEntry* parent = nullptr;
        for (int i = 1; i <= 3; ++i) {
            doc.AddPage();
            doc.GetCanvas()->SetFont("Times-Roman", 24);
            doc.GetCanvas()->TextInRect({40, 800, 556, 770}, "A" + std::to_string(i),
                                        TextAlignment::Left, false);
            TPdfDestination* dest = doc.CreateDestination();
            dest->SetTop(842);
            // parent is set while i is 1 and used only when i is 2, so A2 becomes A1's child. A1
            // and A3 both hang off the root, which makes A3 the /Next sibling of A1.
            TPdfOutlineEntry* entry =
                i == 2 ? parent->AddChild() : doc.GetOutlineRoot()->AddChild();
            entry->SetTitle("A" + std::to_string(i));
            entry->SetDest(dest);
            if (i == 1)
                parent = entry;
        }
        doc.SaveToFile(FileNameToSjisPath(plain.string()));
    }
    QPDF q;
    q.processFile(plain.string().c_str());
    QPDFObjectHandle root = q.getRoot();
    // These three lookups depend on the tree built above: the root's first entry is A1, its first
    // child is A2 and its next sibling is A3.
    QPDFObjectHandle a1 = root.getKey("/Outlines").getKey("/First");
    QPDFObjectHandle a2 = a1.getKey("/First");
    QPDFObjectHandle a3 = a1.getKey("/Next");
    QPDFObjectHandle dests = QPDFObjectHandle::newDictionary();
    // A1's destination array moves into the catalog's /Dests under the key /First, and A1 then
    // names that key instead of holding the array.
    dests.replaceKey("/First", a1.getKey("/Dest"));
    root.replaceKey("/Dests", q.makeIndirectObject(dests));
    a1.replaceKey("/Dest", QPDFObjectHandle::newName("/First"));
    QPDFObjectHandle action = QPDFObjectHandle::newDictionary();
    action.replaceKey("/S", QPDFObjectHandle::newName("/GoTo"));
    // The action takes over A2's destination array. /Dest is removed so that A2 reaches its page
    // only through /A.
    action.replaceKey("/D", a2.getKey("/Dest"));
    a2.removeKey("/Dest");
    a2.replaceKey("/A", action);
    // This /Names array holds key-value pairs: the string "third" followed by A3's destination,
    // which A3 then refers to by that string.
    QPDFObjectHandle names = QPDFObjectHandle::newArray();
    names.appendItem(QPDFObjectHandle::newString("third"));
    names.appendItem(a3.getKey("/Dest"));
    QPDFObjectHandle tree = QPDFObjectHandle::newDictionary();
    tree.replaceKey("/Names", names);
    QPDFObjectHandle nameDict = QPDFObjectHandle::newDictionary();
    nameDict.replaceKey("/Dests", q.makeIndirectObject(tree));
    root.replaceKey("/Names", nameDict);
    a3.replaceKey("/Dest", QPDFObjectHandle::newString("third"));
    const std::string out = path.string(); // the writer keeps the pointer until write()
    QPDFWriter w(q, out.c_str());
    w.write();
    // Only the rewritten file remains next to the base.
    std::filesystem::remove(plain);
}

class AcroPDDocTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveOracles())
            GTEST_SKIP() << "qpdf, pdftotext or python3 missing";
        base_ = dir_.Path() / "base.pdf";
        add_ = dir_.Path() / "add.pdf";
        WriteAddFile(add_);
    }
    // WriteProbe is static, so it is reset after every test, including one that ended on a failed
    // assertion, to keep an injected fault out of later tests.
    void TearDown() override { CAcroPDDoc::WriteProbe = nullptr; }

    std::string Sjis(const std::filesystem::path& p) { return FileNameToSjisPath(p.string()); }

    // Inserts the add file after `after` and saves the base in place.
    void InsertAndSave(int after) {
        // An ASSERT inside this void helper returns only from the helper, and the calling test
        // goes on to its checks, which then fail on the unchanged base.
        CAcroPDDoc base, add;
        ASSERT_TRUE(base.Open(Sjis(base_))) << base.LastError();
        ASSERT_TRUE(add.Open(Sjis(add_))) << add.LastError();
        ASSERT_TRUE(base.InsertPages(after, add, 0, add.GetNumPages(), true)) << base.LastError();
        ASSERT_TRUE(
            base.Save(CAcroPDDoc::PDSaveFull | CAcroPDDoc::PDSaveCollectGarbage, Sjis(base_)))
            << base.LastError();
        add.Close();
    }

    test::TempDir dir_;
    std::filesystem::path base_, add_;
};

// Outline items read "title>page", with children in brackets. The inserted pages go after `after`,
// where -1 means before the first page. In the case with After 1, the pages become B1 B2 A1 A2 A3
// B3 B4 B5. The base entries keep their order but point to their shifted pages (B3>6), and the add
// outline follows after them even when its pages sit between them. A base without an outline ends
// up with the add outline alone.
TEST_F(AcroPDDocTest, InsertsPagesAndOutlineAtTheRequestedPlace) {
    struct Case {
        int After;
        bool BaseOutline;
        std::vector<std::string> Pages;
        std::string Outline;
    } cases[] = {
        {-1,
         true,
         {"A1", "A2", "A3", "B1", "B2", "B3", "B4", "B5"},
         "A1>1[A2>2],A3>3,B1>4,B2>5,B3>6,B4>7,B5>8"},
        {4,
         true,
         {"B1", "B2", "B3", "B4", "B5", "A1", "A2", "A3"},
         "B1>1,B2>2,B3>3,B4>4,B5>5,A1>6[A2>7],A3>8"},
        {1,
         true,
         {"B1", "B2", "A1", "A2", "A3", "B3", "B4", "B5"},
         "B1>1,B2>2,B3>6,B4>7,B5>8,A1>3[A2>4],A3>5"},
        {-1, false, {"A1", "A2", "A3", "B1", "B2", "B3", "B4", "B5"}, "A1>1[A2>2],A3>3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("after " + std::to_string(c.After));
        // The base is rewritten for each case because the previous case saved the insertion over
        // it.
        WriteSmallPdf(base_, "B", 5, c.BaseOutline);
        InsertAndSave(c.After);
        std::string report;
        EXPECT_TRUE(QpdfChecks(base_, "", &report)) << report;
        EXPECT_EQ(PageLabels(base_), c.Pages);
        EXPECT_EQ(OutlineOf(base_), c.Outline);
    }
}

// Inserting after page 1 of a two-page base gives B1 B2 A1 A2 A3. /Last of the outline is A3, so
// its /Prev is A1.
TEST_F(AcroPDDocTest, ClosedParentStaysClosedWithItsCount) {
    WriteSmallPdf(base_, "B", 2);
    InsertAndSave(1);
    QPDF q;
    q.processFile(base_.string().c_str());
    QPDFObjectHandle root = q.getRoot().getKey("/Outlines");
    // B1, B2, A1 and A3 are visible; A2 sits inside the closed A1.
    EXPECT_EQ(root.getKey("/Count").getIntValue(), 4);
    QPDFObjectHandle a1 = root.getKey("/Last").getKey("/Prev");
    EXPECT_EQ(a1.getKey("/Title").getStringValue(), "A1");
    // A negative /Count marks a closed entry, and its size is the number of hidden descendants:
    // here A2 alone.
    EXPECT_EQ(a1.getKey("/Count").getIntValue(), -1);
    // The copied child must point back to the copied A1 in the base, not to an object of the add
    // file.
    EXPECT_EQ(a1.getKey("/First").getKey("/Parent").getObjGen(), a1.getObjGen());
    // No object of the add file's outline or names came along.
    EXPECT_FALSE(q.getRoot().hasKey("/Dests"));
    EXPECT_FALSE(q.getRoot().hasKey("/Names"));
}

// Each bad input must leave the document unopened, with -1 pages, rather than half-loaded.
TEST_F(AcroPDDocTest, RefusesWhatIsNotAReadablePdf) {
    WriteSmallPdf(base_, "B", 5);
    const std::string whole = ReadFile(base_);
    struct Case {
        const char* Name;
        std::string Bytes;
    } cases[] = {
        {"empty", ""},
        {"text", "not a pdf at all\n"},
        {"first half", whole.substr(0, whole.size() / 2)},
        {"broken xref",
         [&] {
             std::string s = whole;
             std::size_t x = s.rfind("startxref");
             // This overwrites three bytes just past the "startxref" keyword, inside the offset
             // that follows it, so the cross-reference table is looked for in the wrong place.
             s.replace(x + 11, 3, "999");
             return s;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFile(dir_.Path() / "bad.pdf", c.Bytes);
        CAcroPDDoc doc;
        EXPECT_FALSE(doc.Open(Sjis(dir_.Path() / "bad.pdf")));
        EXPECT_FALSE(doc.IsOpen());
        EXPECT_EQ(doc.GetNumPages(), -1);
    }
    CAcroPDDoc doc;
    EXPECT_FALSE(doc.Open(Sjis(dir_.Path() / "missing.pdf")));
}

TEST_F(AcroPDDocTest, FailedWriteLeavesTheFileAsItWas) {
    WriteSmallPdf(base_, "B", 5);
    ::chmod(base_.c_str(), 0640);
    const std::string before = ReadFile(base_);
    CAcroPDDoc base, add;
    ASSERT_TRUE(base.Open(Sjis(base_)));
    ASSERT_TRUE(add.Open(Sjis(add_)));
    ASSERT_TRUE(base.InsertPages(4, add, 0, 3, true));
    const std::uint64_t half = before.size() / 2;
    std::uint64_t seen = 0;
    // The probe is given the byte count written so far, and returning false fails the write. Here
    // it fails once the count reaches half the original file's size, so `seen` records that point.
    CAcroPDDoc::WriteProbe = [&](std::uint64_t written) {
        seen = written;
        return written < half;
    };
    EXPECT_FALSE(base.Save(33, Sjis(base_)));
    EXPECT_GE(seen, half);
    // A failed save leaves the document closed, so the second half of the test reopens it and
    // inserts again.
    EXPECT_FALSE(base.IsOpen());
    EXPECT_EQ(ReadFile(base_), before);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_.Path()))
        ++files;
    // The directory holds only base.pdf and add.pdf, so a third entry would be a temporary file
    // left behind by the aborted save.
    EXPECT_EQ(files, 2u) << "the temporary file was left behind";

    // The same save without the fault replaces the file and keeps its permissions.
    CAcroPDDoc::WriteProbe = nullptr;
    ASSERT_TRUE(base.Open(Sjis(base_)));
    ASSERT_TRUE(base.InsertPages(4, add, 0, 3, true));
    ASSERT_TRUE(base.Save(33, Sjis(base_)));
    struct stat st {};
    ASSERT_EQ(::stat(base_.c_str(), &st), 0);
    // The mask keeps the permission bits and drops the file-type bits of st_mode.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(PageLabels(base_).size(), 8u);
}

// R = 6 together with AESv3 identifies the AES-256 security handler. Each case lists lines that
// must appear in qpdf's report, one for each permission in the policy.
TEST_F(AcroPDDocTest, EncryptsWithThePolicy) {
    struct Case {
        SecurityPolicy Policy;
        std::vector<std::string> Expected; // lines of qpdf --show-encryption
    } cases[] = {
        {{"user", "owner", false, true, false, true},
         {"R = 6", "extract for any purpose: allowed", "print low resolution: not allowed",
          "modify other: not allowed", "modify annotations: allowed",
          "modify document assembly: not allowed"}},
        {{"", "owner2", true, false, true, false},
         {"R = 6", "extract for any purpose: not allowed", "print high resolution: allowed",
          "modify other: allowed", "modify annotations: not allowed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("user password '" + c.Policy.UserPassword + "'");
        WriteSmallPdf(base_, "B", 2);
        CAcroPDDoc doc;
        ASSERT_TRUE(doc.Open(Sjis(base_)));
        ASSERT_TRUE(doc.CanChangeSecurity());
        ASSERT_TRUE(doc.EncryptUsingPolicy(c.Policy));
        ASSERT_TRUE(doc.Save(33, Sjis(base_))) << doc.LastError();

        // The owner password is passed to qpdf both for --show-encryption and for --check on the
        // encrypted file.
        const std::string owner = "--password=" + c.Policy.OwnerPassword;
        std::string shown;
        test::RunCommand("qpdf --show-encryption " + owner + " '" + base_.string() + "'", &shown);
        for (const std::string& line : c.Expected)
            EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
        EXPECT_NE(shown.find("AESv3"), std::string::npos) << shown;
        EXPECT_TRUE(QpdfChecks(base_, owner));
        const std::vector<std::string> pages = {"B1", "B2"};
        // With an empty user password, pdftotext opens the file without a password. Otherwise it
        // fails, and PageLabels returns an empty list.
        if (c.Policy.UserPassword.empty()) {
            EXPECT_EQ(PageLabels(base_), pages);
        } else {
            EXPECT_TRUE(PageLabels(base_).empty());
            EXPECT_EQ(PageLabels(base_, "-upw " + c.Policy.UserPassword), pages);
        }
    }
}

TEST_F(AcroPDDocTest, EncryptedChartOpensWithItsOwnerPasswordAndStaysEncrypted) {
    WriteSmallPdf(base_, "B", 2);
    const SecurityPolicy policy{"", "secret", true, true, true, true};
    {
        CAcroPDDoc doc;
        ASSERT_TRUE(doc.Open(Sjis(base_)));
        doc.EncryptUsingPolicy(policy);
        ASSERT_TRUE(doc.Save(33, Sjis(base_)));
    }
    CAcroPDDoc base, add;
    // Without the owner password it opens (empty user password) but its security is fixed.
    ASSERT_TRUE(base.Open(Sjis(base_)));
    EXPECT_FALSE(base.CanChangeSecurity());
    EXPECT_FALSE(base.EncryptUsingPolicy(policy));
    // Open can be called again on an open document. The list is tried so that the wrong first
    // password does not stop "secret" from opening it with owner rights.
    ASSERT_TRUE(base.Open(Sjis(base_), {"wrong", "secret"}));
    EXPECT_TRUE(base.CanChangeSecurity());
    ASSERT_TRUE(add.Open(Sjis(add_)));
    ASSERT_TRUE(base.InsertPages(1, add, 0, 3, true));
    ASSERT_TRUE(base.Save(33, Sjis(base_))) << base.LastError();
    std::string shown;
    test::RunCommand("qpdf --show-encryption --password=secret '" + base_.string() + "'", &shown);
    EXPECT_NE(shown.find("R = 6"), std::string::npos) << shown;
    // No password is needed here because the user password is empty. The outline, though, is read
    // by qpdf with the owner password.
    EXPECT_EQ(PageLabels(base_), (std::vector<std::string>{"B1", "B2", "A1", "A2", "A3"}));
    EXPECT_EQ(OutlineOf(base_, "--password=secret"), "B1>1,B2>2,A1>3[A2>4],A3>5");
}

TEST_F(AcroPDDocTest, UserPasswordIsNeededToOpen) {
    WriteSmallPdf(base_, "B", 2);
    {
        CAcroPDDoc doc;
        ASSERT_TRUE(doc.Open(Sjis(base_)));
        doc.EncryptUsingPolicy({"user", "owner", true, true, true, true});
        ASSERT_TRUE(doc.Save(33, Sjis(base_)));
    }
    CAcroPDDoc doc;
    // With a user password set, opening without any password fails. The user password opens the
    // file without security rights, and the owner password grants them.
    EXPECT_FALSE(doc.Open(Sjis(base_)));
    EXPECT_TRUE(doc.Open(Sjis(base_), {"user"}));
    EXPECT_FALSE(doc.CanChangeSecurity());
    EXPECT_TRUE(doc.Open(Sjis(base_), {"owner"}));
    EXPECT_TRUE(doc.CanChangeSecurity());
}

TEST_F(AcroPDDocTest, RefusesRangesOutsideTheDocuments) {
    WriteSmallPdf(base_, "B", 5);
    CAcroPDDoc base, add;
    ASSERT_TRUE(base.Open(Sjis(base_)));
    ASSERT_TRUE(add.Open(Sjis(add_)));
    // The refused cases, in order: after below -1; after equal to the base's page count of 5; a
    // start of 1 with a count of 3 that runs past the add file's three pages; and a count of 0.
    for (auto [after, start, count] : {std::tuple{-2, 0, 3}, {5, 0, 3}, {0, 1, 3}, {0, 0, 0}})
        EXPECT_FALSE(base.InsertPages(after, add, start, count, true)) << after << start << count;
    EXPECT_FALSE(base.InsertPages(0, base, 0, 1, true));
    CAcroPDDoc closed;
    EXPECT_FALSE(base.InsertPages(0, closed, 0, 1, true));
    // None of the refused calls changed the base.
    EXPECT_EQ(base.GetNumPages(), 5);
}

} // namespace
} // namespace pendlar
