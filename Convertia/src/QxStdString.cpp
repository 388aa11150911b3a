#include "QxStdString.h"

#include <cstring>
#include <functional>
#include <mutex>
#include <ostream>
#include <string_view>
#include <unordered_set>

namespace {

// The one text handed out for every empty string.
char const s_szEmpty[1] = {0};

std::uint32_t my_Length(char const* text)
{
    std::size_t length = std::strlen(text);
    // Texts of 2^31 bytes and more cannot be held: they give the error state.
    return length >= 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(length);
}

// Texts of this length and more cannot be held. Such a length may come from
// outside data, so it gives the error state rather than the growth's assertion.
bool my_TooLong(std::uint64_t length)
{
    return length >= 2147483647u;
}

// Texts longer than this are never shared. The shared texts live in one
// block of static storage for the life of the process (untouched pages cost
// nothing), so telling a shared text from a heap block is a range test.
std::uint32_t const s_nShareLength = 24;
std::size_t const s_nArenaSize = std::size_t(1) << 18;
char s_aArena[s_nArenaSize];

struct my_SharedTexts {
    std::mutex lock;
    std::unordered_set<std::string_view> texts; // views into s_aArena
    std::size_t used = 0;
};

my_SharedTexts& my_Shared()
{
    // Never destroyed: strings of static duration may still point into it.
    static my_SharedTexts* table = new my_SharedTexts;
    return *table;
}

} // namespace

char const* QxSharedText(char const* bytes, std::uint32_t count)
{
    if (!bytes || count == 0 || count > s_nShareLength || std::memchr(bytes, 0, count))
        return nullptr;
    my_SharedTexts& shared = my_Shared();
    std::lock_guard<std::mutex> hold(shared.lock);
    auto found = shared.texts.find(std::string_view(bytes, count));
    if (found != shared.texts.end())
        return found->data();
    if (s_nArenaSize - shared.used < count + 1)
        return nullptr;
    char* text = s_aArena + shared.used;
    std::memcpy(text, bytes, count);
    text[count] = 0;
    shared.used += count + 1;
    shared.texts.insert(std::string_view(text, count));
    return text;
}

bool QxIsSharedText(char const* text)
{
    std::less_equal<char const*> notAfter;
    return text && notAfter(s_aArena, text) && notAfter(text, s_aArena + s_nArenaSize - 1);
}

bool QxStdStringShare(QxStdString& target, char const* bytes, std::uint32_t count)
{
    if (target.used != 0 || target.InError())
        return false;
    char const* text = QxSharedText(bytes, count);
    if (!text)
        return false;
    delete[] target.storage;
    target.storage = const_cast<char*>(text);
    target.capacity = 0;
    target.used = count;
    target.dirty = true;
    return true;
}

QxStdString::QxStdString() : storage(nullptr), capacity(0), used(0), dirty(false) {}

QxStdString::QxStdString(char const* text) : storage(nullptr), capacity(0), used(0), dirty(true)
{
    if (!text) {
        MarkInError();
        return;
    }
    Assign(text, my_Length(text));
}

QxStdString::QxStdString(char const* text, std::uint32_t length)
    : storage(nullptr), capacity(0), used(0), dirty(true)
{
    if (length == 0)
        return;
    if (!text) {
        MarkInError();
        return;
    }
    Assign(text, length);
}

QxStdString::QxStdString(std::uint32_t count, char character)
    : storage(nullptr), capacity(0), used(0), dirty(true)
{
    if (my_TooLong(count) || !QxStringReserve(capacity, storage, 0, count)) {
        MarkInError();
        return;
    }
    if (count)
        std::memset(storage, character, count);
    used = count;
}

QxStdString::QxStdString(QxStdString const& other) : storage(nullptr), capacity(0), used(0), dirty(true)
{
    if (other.InError()) {
        MarkInError();
        return;
    }
    if (other.Shared()) {
        storage = other.storage;
        used = other.used;
        return;
    }
    Assign(other.storage, other.used);
}

QxStdString::QxStdString(QxStdString const& source, std::uint32_t position, std::uint32_t length)
    : storage(nullptr), capacity(0), used(0), dirty(true)
{
    qx_assert(source.NotDirty(), "QxStdString", __LINE__);
    qx_assert(position <= source.used, "QxStdString", __LINE__);
    if (length == 0xFFFFFFFFu)
        length = source.used - position;
    // A run reaching past the text would copy bytes that are not the string's.
    qx_assert(static_cast<std::uint64_t>(position) + length <= source.used, "QxStdString", __LINE__);
    Assign(source.storage + position, length);
}

QxStdString::~QxStdString()
{
    if (!Shared())
        delete[] storage;
}

// A shared text is never written: the string takes a block of its own first.
void QxStdString::Unshare()
{
    if (!Shared())
        return;
    char const* text = storage;
    std::uint32_t count = used;
    storage = nullptr;
    used = 0;
    Assign(text, count);
}

// Replaces the text by count bytes that lie outside this string's block.
void QxStdString::Assign(char const* bytes, std::uint32_t count)
{
    if (Shared())
        storage = nullptr; // the shared text stays where it is: bytes may point into it
    if (my_TooLong(count) || !QxStringReserve(capacity, storage, 0, count)) {
        MarkInError();
        return;
    }
    if (count)
        std::memcpy(storage, bytes, count);
    used = count;
}

// Appends count bytes that lie outside this string's block.
void QxStdString::Append(char const* bytes, std::uint32_t count)
{
    Unshare();
    if (InError())
        return;
    std::uint64_t needed = static_cast<std::uint64_t>(used) + count;
    if (my_TooLong(needed) || !QxStringReserve(capacity, storage, used, static_cast<std::uint32_t>(needed))) {
        MarkInError();
        return;
    }
    if (count)
        std::memcpy(storage + used, bytes, count);
    used += count;
}

// True when bytes points into this string's block, which a growth may release.
bool QxStdString::Owns(char const* bytes) const
{
    if (!storage)
        return false;
    std::less_equal<char const*> notAfter;
    return notAfter(storage, bytes) && notAfter(bytes, storage + capacity);
}

QxStdString& QxStdString::operator=(QxStdString const& other)
{
    dirty = true;
    if (this == &other || InError())
        return *this;
    if (other.InError()) {
        MarkInError();
        return *this;
    }
    if (other.Shared()) {
        if (!Shared())
            delete[] storage;
        storage = other.storage;
        capacity = 0;
        used = other.used;
        return *this;
    }
    Assign(other.storage, other.used);
    return *this;
}

QxStdString& QxStdString::operator=(char const* text)
{
    dirty = true;
    if (InError())
        return *this;
    if (!text) {
        MarkInError();
        return *this;
    }
    if (Owns(text)) {
        // The text lives in the block that the growth may release: copy it first.
        QxStdString copy(text);
        if (copy.InError())
            MarkInError();
        else
            Assign(copy.storage, copy.used);
        return *this;
    }
    Assign(text, my_Length(text));
    return *this;
}

QxStdString& QxStdString::operator+=(QxStdString const& other)
{
    dirty = true;
    if (InError())
        return *this;
    if (other.InError()) {
        MarkInError();
        return *this;
    }
    Unshare();
    if (InError())
        return *this;
    std::uint32_t count = other.used;
    std::uint64_t needed = static_cast<std::uint64_t>(used) + count;
    if (my_TooLong(needed) || !QxStringReserve(capacity, storage, used, static_cast<std::uint32_t>(needed))) {
        MarkInError();
        return *this;
    }
    // Read after the growth: appending the string to itself reads the new block.
    if (count)
        std::memcpy(storage + used, other.storage, count);
    used += count;
    return *this;
}

QxStdString& QxStdString::operator+=(char const* text)
{
    dirty = true;
    if (InError())
        return *this;
    if (!text) {
        MarkInError();
        return *this;
    }
    if (Owns(text)) {
        QxStdString copy(text);
        if (copy.InError())
            MarkInError();
        else
            Append(copy.storage, copy.used);
        return *this;
    }
    Append(text, my_Length(text));
    return *this;
}

QxStdString& QxStdString::operator+=(char character)
{
    dirty = true;
    // Readers build every token a character at a time: while the block has
    // room, the character goes straight in.
    if (used + 1 < capacity) {
        storage[used++] = character;
        return *this;
    }
    if (InError())
        return *this;
    Append(&character, 1);
    return *this;
}

bool QxStdString::operator==(QxStdString const& other) const
{
    qx_assert(NotDirty(), "QxStdString", __LINE__);
    qx_assert(other.NotDirty(), "QxStdString", __LINE__);
    if (used != other.used)
        return false;
    return used == 0 || std::memcmp(storage, other.storage, used) == 0;
}

bool QxStdString::operator==(char const* text) const
{
    qx_assert(NotDirty(), "QxStdString", __LINE__);
    qx_assert(text != nullptr, "QxStdString", __LINE__);
    std::size_t length = std::strlen(text);
    if (length != used)
        return false;
    return used == 0 || std::memcmp(storage, text, used) == 0;
}

bool QxStdString::operator<(QxStdString const& other) const
{
    qx_assert(NotDirty(), "QxStdString", __LINE__);
    qx_assert(other.NotDirty(), "QxStdString", __LINE__);
    std::uint32_t common = QxStdMin(used, other.used);
    if (common) {
        // memcmp compares the bytes as unsigned characters.
        int order = std::memcmp(storage, other.storage, common);
        if (order != 0)
            return order < 0;
    }
    return used < other.used;
}

std::uint32_t QxStdString::size() const
{
    qx_assert(NotDirty(), "QxStdString", __LINE__);
    return used;
}

char QxStdString::operator[](std::uint32_t position) const
{
    qx_assert(NotDirty(), "QxStdString", __LINE__);
    qx_assert(position < used, "QxStdString", __LINE__);
    return storage[position];
}

char& QxStdString::operator[](std::uint32_t position)
{
    qx_assert(NotDirty(), "QxStdString", __LINE__);
    Unshare();
    qx_assert(position < used, "QxStdString", __LINE__);
    return storage[position];
}

char const* QxStdString::begin() const
{
    qx_assert(NotDirty(), "QxStdString", __LINE__);
    return storage;
}

char const* QxStdString::end() const
{
    qx_assert(NotDirty(), "QxStdString", __LINE__);
    return storage ? storage + used : storage;
}

char* QxStdString::begin()
{
    qx_assert(NotDirty(), "QxStdString", __LINE__);
    Unshare();
    return storage;
}

char* QxStdString::end()
{
    qx_assert(NotDirty(), "QxStdString", __LINE__);
    Unshare();
    return storage ? storage + used : storage;
}

char const* QxStdString::c_str() const
{
    qx_assert(NotDirty(), "QxStdString", __LINE__);
    if (used == 0)
        return s_szEmpty;
    // A shared text ends in its zero already, and is never written.
    if (!Shared())
        storage[used] = 0;
    return storage;
}

std::uint32_t QxStdString::find(char character) const
{
    qx_assert(NotDirty(), "QxStdString", __LINE__);
    if (used == 0)
        return 0xFFFFFFFFu;
    void const* hit = std::memchr(storage, static_cast<unsigned char>(character), used);
    if (!hit)
        return 0xFFFFFFFFu;
    return QxPtrDiff(static_cast<char const*>(hit), static_cast<char const*>(storage));
}

void QxStdString::erase(std::uint32_t position, std::uint32_t number)
{
    qx_assert(NotDirty(), "QxStdString", __LINE__);
    qx_assert(static_cast<std::uint64_t>(position) + number <= used, "QxStdString", __LINE__);
    if (number)
        Unshare();
    if (InError())
        return;
    std::uint32_t behind = used - position - number;
    if (number && behind)
        std::memmove(storage + position, storage + position + number, behind);
    used -= number;
}

void QxStdString::MarkInError()
{
    if (!Shared())
        delete[] storage;
    storage = nullptr;
    capacity = 1;
    used = 0;
}

long QxStdString::IsOkay() const
{
    dirty = false;
    return InError() ? 1002 : 1000;
}

std::ostream& operator<<(std::ostream& stream, QxStdString const& text)
{
    return stream << text.c_str();
}

QxStdString operator+(QxStdString const& left, QxStdString const& right)
{
    QxStdString result(left);
    result += right;
    return result;
}

QxStdString operator+(char const* left, QxStdString const& right)
{
    QxStdString result(left);
    result += right;
    return result;
}

QxStdString operator+(QxStdString const& left, char const* right)
{
    QxStdString result(left);
    result += right;
    return result;
}

QxStdString operator+(QxStdString const& left, char right)
{
    QxStdString result(left);
    result += right;
    return result;
}
