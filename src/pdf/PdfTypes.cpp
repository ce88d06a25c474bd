/*
 * Builds an in-memory PDF object graph and serializes it as PDF text: numbers, names, strings,
 * arrays, dictionaries and streams each write their own value, while a cross-reference table owns
 * the indirect objects, numbers them and records each object's byte offset. Containers own their
 * direct children; putting an already indirect object into them stores a reference by object
 * number instead, and lookups follow such a reference back through the object manager. A writer is
 * expected to emit the header, call WriteObjects, then save the xref table and finally the trailer
 * with the xref's address, because the table's offsets are only filled in while the objects are
 * written. The helpers at the end turn Shift-JIS text, names, reals and dates into their PDF
 * spellings.
 */
#include "pdf/PdfTypes.h"

#include "util/Sjis.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace pendlar {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Writes the high nibble first, so 0x2F appends "2F".
void AppendHexByte(std::string& out, unsigned char c) {
    out += kHex[c >> 4];
    out += kHex[c & 0x0F];
}

// The bytes a name writes as #XX: delimiters, the comment and escape signs, and every byte
// outside the printable ASCII range.
bool NameNeedsEscape(unsigned char c) {
    if (c < 0x21 || c > 0x7E)
        return true;
    switch (c) {
    case '#':
    case '%':
    case '(':
    case ')':
    case '/':
    case '<':
    case '>':
    case '[':
    case ']':
    case '{':
    case '}':
        return true;
    default:
        return false;
    }
}

// Owns a direct object or a reference; an indirect object stays with the registry and is
// represented by a new reference.
std::unique_ptr<TPdfObject> AdoptValue(TPdfObject* object) {
    if (object->ObjectType() == ObjectKind::Indirect)
        return TPdfVirtualObject::CreateVirtual(object->ObjectNumber());
    return std::unique_ptr<TPdfObject>(object);
}

// Follows a single reference level: a reference becomes the object the manager holds under its
// number, or nullptr without a manager or for an unknown number; every other object, and nullptr,
// is returned unchanged.
TPdfObject* Resolve(TPdfObject* object, const TPdfObjectMgr* objectMgr) {
    if (object == nullptr || object->ObjectType() != ObjectKind::Reference)
        return object;
    return objectMgr ? objectMgr->ObjectAt(object->ObjectNumber()) : nullptr;
}

// Zero-pads to the given width, so (42, 10) gives "0000000042", the fixed-width fields the xref
// table needs.
std::string PaddedNumber(std::int64_t value, int width) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*lld", width, static_cast<long long>(value));
    return buffer;
}

} // namespace

// ---- TPdfObject ----

void TPdfObject::Write(PdfOutStream& out) const {
    // Direct objects are written inline; indirect objects and references are both written as
    // "number generation R", so a registered object is never repeated inside its container.
    if (kind_ == ObjectKind::Direct) {
        WriteValue(out);
        return;
    }
    out.Write(std::to_string(objectNumber_));
    out.Write(' ');
    out.Write(std::to_string(generationNumber_));
    out.Write(" R");
}

// Writes the full "n g obj ... endobj" body; only objects that AddObject turned indirect may be
// written this way.
void TPdfObject::WriteIndirect(PdfOutStream& out) const {
    if (kind_ != ObjectKind::Indirect)
        throw EPdfInvalidOperation("internal error wrong object type");
    out.Write(std::to_string(objectNumber_));
    out.Write(' ');
    out.Write(std::to_string(generationNumber_));
    out.Write(" obj\r\n");
    WriteValue(out);
    out.Write("\r\nendobj\r\n");
}

void TPdfObject::WriteValue(PdfOutStream&) const {}

void TPdfNull::WriteValue(PdfOutStream& out) const {
    out.Write("null");
}

void TPdfBoolean::WriteValue(PdfOutStream& out) const {
    out.Write(value_ ? "true" : "false");
}

void TPdfNumber::WriteValue(PdfOutStream& out) const {
    out.Write(std::to_string(value_));
}

void TPdfReal::WriteValue(PdfOutStream& out) const {
    out.Write(FormatReal(value_));
}

void TPdfText::WriteValue(PdfOutStream& out) const {
    out.Write(PdfTextString(value_));
}

void TPdfName::WriteValue(PdfOutStream& out) const {
    out.Write(PdfNameString(value_));
}

void TPdfBinary::WriteValue(PdfOutStream& out) const {
    out.Write(stream_);
}

// ---- TPdfArray ----

TPdfArray::TPdfArray(TPdfObjectMgr* objectMgr, std::initializer_list<std::int32_t> numbers)
    : objectMgr_(objectMgr) {
    // Each integer becomes an owned direct TPdfNumber, so {1, 2} writes as "[1 2 ]".
    for (std::int32_t n : numbers)
        items_.push_back(std::make_unique<TPdfNumber>(n));
}

// Takes ownership of a direct object; nullptr is rejected before AdoptValue would dereference it.
std::unique_ptr<TPdfObject> TPdfArray::Adopt(TPdfObject* object) const {
    if (object == nullptr)
        throw EPdfInvalidValue("internal error. wrong object.");
    return AdoptValue(object);
}

void TPdfArray::Append(TPdfObject* object) {
    // Appending the very pointer the array already holds is ignored, so the same object is never
    // owned twice.
    for (const auto& item : items_)
        if (item.get() == object)
            return;
    items_.push_back(Adopt(object));
}

TPdfObject* TPdfArray::ItemAt(std::size_t index) const {
    if (index >= items_.size())
        return nullptr;
    // An out-of-range index gives nullptr, and a stored reference is resolved to its target.
    return Resolve(items_[index].get(), objectMgr_);
}

void TPdfArray::Replace(std::size_t index, TPdfObject* object) {
    // Replacing a slot with the object it already holds is a no-op; otherwise the old item is
    // freed by the assignment.
    if (index >= items_.size() || items_[index].get() == object)
        return;
    items_[index] = Adopt(object);
}

TPdfName* TPdfArray::FindName(std::string_view name) const {
    // Compares the stored items without resolving references, so a name held only through a
    // reference is not found.
    for (const auto& item : items_)
        if (auto* n = dynamic_cast<TPdfName*>(item.get()); n && n->Value() == name)
            return n;
    return nullptr;
}

bool TPdfArray::RemoveName(std::string_view name) {
    // Only the first matching name is removed; the return value tells whether one was found.
    TPdfName* found = FindName(name);
    if (found == nullptr)
        return false;
    for (auto it = items_.begin(); it != items_.end(); ++it)
        if (it->get() == found) {
            items_.erase(it);
            break;
        }
    return true;
}

void TPdfArray::WriteValue(PdfOutStream& out) const {
    out.Write('[');
    // Every item, the last included, is followed by a space before the closing bracket.
    for (const auto& item : items_) {
        item->Write(out);
        out.Write(' ');
    }
    out.Write(']');
}

// ---- TPdfDictionary ----

TPdfDictionaryElement::TPdfDictionaryElement(std::string_view key, TPdfObject* value, bool hidden)
    : key_(std::make_unique<TPdfName>(std::string(key))), hidden_(hidden) {
    // Throws on nullptr; otherwise the key is owned as a TPdfName and the value is adopted or
    // turned into a reference.
    if (value == nullptr)
        throw EPdfInvalidValue("internal error. wrong object.");
    value_ = AdoptValue(value);
}

void TPdfDictionary::PutElement(std::string_view key, TPdfObject* value, bool hidden) {
    // Keys stay unique: an existing entry with the same key is dropped and the new one is
    // appended, so a re-put key moves to the end of the written order.
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if ((*it)->Key() != key)
            continue;
        if ((*it)->Value() == value) {
            // Putting the value a key already holds only moves the key to the end; freeing
            // the old element first would free the value being put.
            auto element = std::move(*it);
            items_.erase(it);
            element->hidden_ = hidden;
            items_.push_back(std::move(element));
            return;
        }
        items_.erase(it);
        break;
    }
    items_.push_back(std::make_unique<TPdfDictionaryElement>(key, value, hidden));
}

void TPdfDictionary::Put(std::string_view key, TPdfObject* value) {
    PutElement(key, value, false);
}

void TPdfDictionary::PutHidden(std::string_view key, TPdfObject* value) {
    PutElement(key, value, true);
}

// The dictionary takes ownership of the new number, so it must not be freed by the caller.
void TPdfDictionary::PutNumber(std::string_view key, std::int32_t value) {
    Put(key, new TPdfNumber(value));
}

void TPdfDictionary::PutName(std::string_view key, std::string_view value) {
    Put(key, new TPdfName(std::string(value)));
}

void TPdfDictionary::Remove(std::string_view key) {
    for (auto it = items_.begin(); it != items_.end(); ++it)
        if ((*it)->Key() == key) {
            items_.erase(it);
            return;
        }
}

// Returns the first entry whose key matches, resolved through the object manager; the typed
// lookups below return nullptr both for a missing key and for a value of another type.
TPdfObject* TPdfDictionary::Lookup(std::string_view key) const {
    for (const auto& item : items_)
        if (item->Key() == key)
            return Resolve(item->Value(), objectMgr_);
    return nullptr;
}

TPdfNumber* TPdfDictionary::LookupNumber(std::string_view key) const {
    return dynamic_cast<TPdfNumber*>(Lookup(key));
}

TPdfReal* TPdfDictionary::LookupReal(std::string_view key) const {
    return dynamic_cast<TPdfReal*>(Lookup(key));
}

TPdfName* TPdfDictionary::LookupName(std::string_view key) const {
    return dynamic_cast<TPdfName*>(Lookup(key));
}

TPdfText* TPdfDictionary::LookupText(std::string_view key) const {
    return dynamic_cast<TPdfText*>(Lookup(key));
}

TPdfArray* TPdfDictionary::LookupArray(std::string_view key) const {
    return dynamic_cast<TPdfArray*>(Lookup(key));
}

TPdfDictionary* TPdfDictionary::LookupDictionary(std::string_view key) const {
    return dynamic_cast<TPdfDictionary*>(Lookup(key));
}

std::string TPdfDictionary::TypeOf() const {
    // An absent or non-name Type entry gives an empty string.
    TPdfName* type = LookupName("Type");
    return type ? type->Value() : std::string();
}

void TPdfDictionary::WriteValue(PdfOutStream& out) const {
    out.Write("<<\r\n");
    // Entries are written in insertion order, one per CRLF-terminated line; hidden entries stay
    // readable through Lookup but never reach the output.
    for (const auto& item : items_) {
        if (item->IsHidden())
            continue;
        item->key_->Write(out);
        out.Write(' ');
        item->Value()->Write(out);
        out.Write("\r\n");
    }
    out.Write(">>");
}

// ---- TPdfStream ----

TPdfStream::TPdfStream(TPdfObjectMgr* objectMgr)
    : attributes_(std::make_unique<TPdfDictionary>(objectMgr)) {
    // Length and an empty Filter array are put first, so both lead the written dictionary.
    attributes_->PutNumber("Length", 0);
    attributes_->Put("Filter", new TPdfArray(objectMgr));
}

void TPdfStream::WriteValue(PdfOutStream& out) const {
    // Length keeps its place at the head of the dictionary.
    auto length = static_cast<std::int32_t>(stream_.size());
    if (TPdfNumber* number = attributes_->LookupNumber("Length"))
        number->SetValue(length);
    else
        attributes_->PutNumber("Length", length);
    attributes_->Write(out);
    out.Write("\r\nstream\r\n");
    out.Write(stream_);
    out.Write("\nendstream");
}

// ---- TPdfVirtualObject ----

TPdfVirtualObject::TPdfVirtualObject() {
    // The default constructor throws, so references are only made through CreateVirtual with a
    // target number.
    throw std::runtime_error("virtualObject must be create by CreateVirtual method.");
}

TPdfVirtualObject::TPdfVirtualObject(Target target) {
    kind_ = ObjectKind::Reference;
    objectNumber_ = target.number;
}

std::unique_ptr<TPdfVirtualObject> TPdfVirtualObject::CreateVirtual(int objectNumber) {
    return std::unique_ptr<TPdfVirtualObject>(new TPdfVirtualObject(Target{objectNumber}));
}

// ---- TPdfXref ----

void TPdfXrefEntry::SaveToStream(PdfOutStream& out) const {
    // Each entry is 10 + 1 + 5 + 1 + 1 + 2 = 20 bytes, the fixed size the table relies on; a
    // negative offset is written as 0.
    out.Write(PaddedNumber(ByteOffset < 0 ? 0 : ByteOffset, 10));
    out.Write(' ');
    out.Write(PaddedNumber(GenerationNumber, 5));
    out.Write(' ');
    out.Write(EntryType);
    out.Write("\r\n");
}

TPdfXref::TPdfXref() {
    // Entry 0 is the free head of the table with generation 65535, so real objects are numbered
    // from 1.
    auto head = std::make_unique<TPdfXrefEntry>();
    head->EntryType = 'f';
    head->ByteOffset = 0;
    head->GenerationNumber = 65535;
    entries_.push_back(std::move(head));
}

int TPdfXref::AddObject(TPdfObject* object) {
    if (object == nullptr || object->ObjectType() != ObjectKind::Direct)
        throw EPdfInvalidOperation("AddObject --wrong object type.");
    auto entry = std::make_unique<TPdfXrefEntry>();
    // The new number is the entry count before the push, so the first added object gets 1. The
    // table takes ownership of the object and marks it indirect, after which containers store it
    // only as a reference.
    int number = static_cast<int>(entries_.size());
    object->kind_ = ObjectKind::Indirect;
    object->objectNumber_ = number;
    entry->Value.reset(object);
    entries_.push_back(std::move(entry));
    return number;
}

TPdfObject* TPdfXref::ObjectAt(int objectNumber) const {
    if (objectNumber < 0 || static_cast<std::size_t>(objectNumber) >= entries_.size())
        return nullptr;
    return entries_[static_cast<std::size_t>(objectNumber)]->Value.get();
}

void TPdfXref::WriteObjects(PdfOutStream& out) {
    // Index 0 is skipped because the free head has no object; each offset is taken just before its
    // object is written, so this must run before SaveToStream.
    for (std::size_t i = 1; i < entries_.size(); ++i) {
        entries_[i]->ByteOffset = out.Position();
        entries_[i]->Value->WriteIndirect(out);
    }
}

void TPdfXref::SaveToStream(PdfOutStream& out) const {
    out.Write("xref\r\n0 ");
    // The subsection starts at object 0 and covers every entry, the free head included.
    out.Write(std::to_string(entries_.size()));
    out.Write("\r\n");
    for (const auto& entry : entries_)
        entry->SaveToStream(out);
}

// ---- header and trailer ----

void TPdfHeader::WriteToStream(PdfOutStream& out) const {
    out.Write("%PDF-1.2 \r\n");
}

TPdfTrailer::TPdfTrailer(TPdfObjectMgr* objectMgr)
    : attributes_(std::make_unique<TPdfDictionary>(objectMgr)) {
    // Size starts at 0 and is left for the writer to set.
    attributes_->PutNumber("Size", 0);
}

void TPdfTrailer::WriteToStream(PdfOutStream& out) const {
    out.Write("trailer\r\n");
    attributes_->Write(out);
    out.Write("\r\nstartxref\r\n");
    out.Write(std::to_string(xrefAddress_));
    out.Write("\r\n%%EOF\r\n");
}

// ---- text utilities ----

PdfDateTime PdfDateTime::Now() {
    std::tm parts{};
    bool fixed = false;
    // A non-empty SOURCE_DATE_EPOCH made only of digits gives a fixed UTC time; anything else,
    // including trailing characters or a negative value, falls back to the local clock.
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch) {
        char* end = nullptr;
        long long seconds = std::strtoll(epoch, &end, 10);
        if (*end == '\0' && seconds >= 0) {
            std::time_t t = static_cast<std::time_t>(seconds);
            fixed = gmtime_r(&t, &parts) != nullptr;
        }
    }
    if (!fixed) {
        std::time_t t = std::time(nullptr);
        localtime_r(&t, &parts);
    }
    PdfDateTime now;
    // std::tm counts years from 1900 and months from 0, so both are shifted to calendar values.
    now.Year = parts.tm_year + 1900;
    now.Month = parts.tm_mon + 1;
    now.Day = parts.tm_mday;
    now.Hour = parts.tm_hour;
    now.Minute = parts.tm_min;
    now.Second = parts.tm_sec;
    return now;
}

std::string PdfDateString(const PdfDateTime& time) {
    char buffer[64];
    // Writes "D:" then a four-digit year and two digits each for month, day, hour, minute and
    // second, with no time-zone suffix.
    std::snprintf(buffer, sizeof buffer, "D:%04d%02d%02d%02d%02d%02d", time.Year, time.Month,
                  time.Day, time.Hour, time.Minute, time.Second);
    return buffer;
}

std::string FormatReal(double value) {
    // A value the file format cannot carry, and minus zero, are written as 0.
    if (!std::isfinite(value) || value == 0)
        return "0";
    char buffer[64];
    // General format with 15 significant digits, so 2.5 becomes "2.5" and whole values carry no
    // decimal point.
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return std::string(buffer, result.ptr);
}

std::string FormatContentNumber(double value) {
    // Rounds to two decimals by adding 0.5 and truncating: 1.234 gives 123.4 + 0.5 = 123.9,
    // truncated to 123, written as 1.23.
    return FormatReal(std::trunc(value * 100 + 0.5) / 100);
}

bool HasMultiByteString(std::string_view text) {
    for (char c : text)
        if (IsLeadByte(static_cast<unsigned char>(c)))
            return true;
    return false;
}

int CharCount(std::string_view text) {
    // A byte for which IsLeadByte holds and the byte after it count as one character, so a
    // single-byte letter followed by one double-byte character (3 bytes) counts as 2.
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        ++count;
        if (IsLeadByte(static_cast<unsigned char>(text[i])))
            ++i;
    }
    return count;
}

std::string PdfNameString(std::string_view name) {
    std::string out = "/";
    for (char ch : name) {
        // Escaped bytes become #XX, so "A B" is written as "/A#20B".
        auto c = static_cast<unsigned char>(ch);
        if (NameNeedsEscape(c)) {
            out += '#';
            AppendHexByte(out, c);
        } else {
            out += ch;
        }
    }
    return out;
}

std::string PdfLiteralString(std::string_view text) {
    std::string out = "(";
    for (char c : text) {
        // Parentheses and backslashes get a backslash and control characters their escape letters,
        // so "a(b" becomes "(a\(b)"; every other byte is copied as is.
        switch (c) {
        case '(':
        case ')':
        case '\\':
            out += '\\';
            out += c;
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            out += c;
        }
    }
    out += ')';
    return out;
}

std::string PdfTextString(std::string_view text) {
    bool ascii = true;
    for (char c : text)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii)
        return PdfLiteralString(text);
    // Every other text as UTF-16BE after its byte-order mark. A literal string is read as
    // PDFDocEncoding, which turns the Shift-JIS bytes of half-width katakana into Latin
    // letters. No language escape (U+001B "en" U+001B) follows the mark: it belongs to a later
    // version of the format than the 1.2 this file declares, and poppler-based readers show
    // it as stray characters. Bytes that are no valid Shift-JIS arrive here as U+FFFD.
    std::string out = "<FEFF";
    for (char16_t unit : SjisToUtf16(text)) {
        // Each UTF-16 unit is written big-endian as four hex digits, so the unit 0x3042 appends
        // "3042".
        AppendHexByte(out, static_cast<unsigned char>(unit >> 8));
        AppendHexByte(out, static_cast<unsigned char>(unit & 0xFF));
    }
    out += '>';
    return out;
}

} // namespace pendlar
