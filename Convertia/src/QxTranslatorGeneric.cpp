/*
 * Reads and writes translator files as bytes, tokens, 80-column lines and binary values, and holds
 * the helpers shared around them: length units, entity identifiers, message logs, progress calls,
 * file kinds, temporary files, header data, fixed-width fields and a colour palette. A reader or
 * writer works through a source or sink that it owns after Open and merely borrows after
 * AttachInput or AttachOutput. The low-level sources treat the end of input as a state, not a
 * failure: GetChar still answers 1000, so EndOfFile must be asked after the read and before the
 * character is used. Token and binary readers built on top turn that state into an error code.
 * Status 1000 means success; other codes travel upwards through QX_PASS_ON, and out-parameters are
 * mostly written only once a step has succeeded.
 */
#include "QxTranslatorGeneric.h"

#include "QxErrors.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <typeinfo>
#include <ctime>
#include <iostream>
#include <new>
#include <ostream>
#include <unistd.h>

// A failing step reports its code from this source and line and hands it on.
#define QX_PASS_ON(expression)                                                                         \
    do {                                                                                               \
        long qx_status_ = (expression);                                                                \
        if (qx_status_ != 1000) {                                                                      \
            GK_REPORT(qx_status_);                                                                     \
            return qx_status_;                                                                         \
        }                                                                                              \
    } while (0)

namespace {

// Passed together with __LINE__ to qx_assert, qx_assert2 and qx_failure, so that a failed check
// can be traced to this source.
char const* const s_szSource = "QxTranslatorGeneric";

// Character classes of the "C" locale; bytes above 127 belong to none of them.
inline bool my_IsWhite(char c)
{
    // Plain char may be signed; the cast makes the comparison work on 0 to 255 on every host. The
    // range 9 to 13 covers tab, line feed, vertical tab, form feed and carriage return, so line
    // ends count as white space for the token readers.
    unsigned char u = static_cast<unsigned char>(c);
    return u == 32 || (u >= 9 && u <= 13);
}

inline bool my_IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Carriage return and line feed each count as a line end of their own. A CR LF pair is therefore
// two line ends, which is why the 80-column reader has a flag for extra ones.
inline bool my_IsLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

// The longest text the token reader assembles for one word or number. Input
// that runs longer is refused as invalid long before a string would reach the
// size at which its growth gives up the process.
std::uint32_t const s_nMaxTokenLength = 0x40000000u;

// A checked file name that the C library can be handed: a name with a zero byte
// inside would silently name another file.
bool my_UsableFileName(QxStdString const& name)
{
    // The string class has 32-bit positions, and the largest of them means that nothing was found.
    // An empty name passes this test; it is left to fopen to refuse it.
    return name.find('\0') == 0xFFFFFFFFu;
}

// Empties a scratch string shared between calls. A scratch string left in its
// error state by an earlier failure is made anew, so that one failed growth
// does not disable every later read.
void my_ResetScratch(QxStdString& scratch)
{
    // A usable string is merely emptied. One in its error state is destroyed and built again at
    // the same address, so that references to it, such as the target of a my_Token, still refer to
    // a live object.
    if (QxFOIsOkay(scratch) != 1000) {
        scratch.~QxStdString();
        ::new (static_cast<void*>(&scratch)) QxStdString();
        return;
    }
    std::uint32_t length = scratch.size();
    if (length)
        scratch.erase(0u, length);
}

// Opens a named file for reading byte by byte in binary mode, closing the file
// held before. The handle stays null when the name is unusable or the open fails.
long my_OpenForReading(std::FILE*& handle, bool& atEnd, QxStdString const& name)
{
    // The name is checked before the old file is closed, so a string in its error state leaves the
    // open file alone. Once past this line the former file is given up, even if the new one then
    // fails to open.
    QX_PASS_ON(QxFOIsOkay(name));
    if (handle) {
        std::fclose(handle);
        handle = nullptr;
    }
    // The end flag belongs to the file just closed. If it stayed set, my_ReadByte would answer EOF
    // for the new file without reading a byte.
    atEnd = false;
    if (my_UsableFileName(name))
        handle = std::fopen(name.c_str(), "rb");
    if (!handle) {
        GK_REPORT(1001);
        return 1001;
    }
    return 1000;
}

// The next byte of a file opened by my_OpenForReading, or EOF once the file has
// ended; a read error counts as the end of the file.
int my_ReadByte(std::FILE* handle, bool& atEnd)
{
    // A file that was not opened behaves like one that has ended: the flag is set and no error
    // arises. The flag also latches, so after the first EOF the stream is not touched again.
    if (!handle || atEnd) {
        atEnd = true;
        return EOF;
    }
    // The handle belongs to one reader, used by one thread at a time: the
    // stream lock fgetc takes for every byte buys nothing.
    int got = getc_unlocked(handle);
    if (got == EOF)
        atEnd = true;
    return got;
}

// Makes a new File, opens it with the given arguments and gives it to its
// holder (a reader's source, a writer's sink) in place of the object held
// before. The old object goes only once the new one is open, so a failure
// leaves the holder as it was.
template <class File, class Held, class... Args>
long my_OpenOwned(Held*& held, bool& owned, Args const&... args)
{
    QxStdAutoPtr<File> file(new (std::nothrow) File);
    if (!file.get()) {
        GK_REPORT(1002);
        return 1002;
    }
    // On failure the macro returns from here, and the auto pointer deletes the new File on the way
    // out. The holder's pointer and flag have not been touched at that point.
    QX_PASS_ON(file->Open(args...));
    if (owned)
        delete held;
    // The auto pointer must give the object up here; otherwise it would delete, at the end of this
    // function, what the holder has just received.
    held = file.release();
    owned = true;
    return 1000;
}

// Gives a holder an object that stays the caller's. The holder's own object
// goes, unless it is the very object handed in.
template <class Held>
long my_AttachBorrowed(Held*& held, bool& owned, Held& borrowed)
{
    if (owned && held != &borrowed)
        delete held;
    held = &borrowed;
    owned = false;
    return 1000;
}

// Ends the read of a token: a failed read is reported and handed on;
// otherwise the character after the token goes back, and then the check of
// the token text (taken before that) decides.
long my_EndToken(QxLowLevelAsciiReader& reader, long status, char next, long check)
{
    // With a failed status the next character was not set by a read, so it must not go back into
    // the stream.
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // The put-back comes before the check is judged. A token whose text could not grow thus still
    // leaves the reader standing right behind the token, with its separator unread.
    QX_PASS_ON(reader.PutBackChar(next));
    QX_PASS_ON(check);
    return 1000;
}

// Numbers of the token readers: the exact conversions of the C library
// without their locale and call costs. Only a text these take whole, bar a
// leading '+' before a digit or point, which they refuse, is theirs; any
// other text (no digits, out of range, a sign after the '+') goes to the C
// library as before, so the values and failures stay the same.
char const* my_WithoutPlus(char const* text)
{
    // "+12" becomes "12" and "+.5" becomes ".5", while "+-5" stays as it is. The callers see the
    // plus sign that remained and go to the C library with the full text.
    if (text[0] == '+' && (my_IsDigit(text[1]) || text[1] == '.'))
        return text + 1;
    return text;
}

// Tries std::from_chars first and falls back to QxStringToDouble when that reports an error. The
// end position of the conversion is not looked at: "1.5-3" gives 1.5 and the characters after it
// do not count.
double my_ToDouble(char const* text)
{
    char const* first = my_WithoutPlus(text);
    double value = 0.0;
    std::from_chars_result const r = std::from_chars(first, first + std::strlen(first), value);
    if (first[0] != '+' && r.ec == std::errc())
        return value;
    return QxStringToDouble(text);
}

// Answers the converted number and tells through outOfRange whether it fitted a long long. A text
// that from_chars finds too large is converted again by strtoll, whose ERANGE sets the flag, so
// the returned value means nothing when the flag is true.
long long my_ToLongLong(char const* text, bool& outOfRange)
{
    char const* first = my_WithoutPlus(text);
    long long value = 0;
    std::from_chars_result const r = std::from_chars(first, first + std::strlen(first), value);
    outOfRange = false;
    if (first[0] != '+' && r.ec == std::errc())
        return value;
    // strtoll leaves errno as it was when it succeeds, so a left-over ERANGE from an earlier call
    // would make a good number look out of range.
    errno = 0;
    value = std::strtoll(text, nullptr, 10);
    outOfRange = errno == ERANGE;
    return value;
}

// A token's characters, gathered on the stack while they fit, so that the
// common short token costs no string growth per character. A longer token,
// or one holding a zero byte (no C string can carry it), moves to the text
// given and goes on there. How the gathered characters reach that text:
// replacing it, appended to what it holds, or replacing a scratch text that a
// failed growth may have left unusable.
class my_Token {
public:
    // ReadWord uses replace, ReadNumberAsString append, and ReadInteger and ReadDouble scratch.
    enum Mode { replace, append, scratch };
    // Holds a reference to the text, which must outlive the token. The text is not touched here
    // but at the first spill, so a reader that fails before its first character leaves it
    // unchanged.
    my_Token(QxStdString& text, Mode how) : target(text), mode(how), used(0), spilled(false) {}
    void Add(char c)
    {
        // The last element of the block is kept for the zero that Text writes, so 127 characters
        // fit. The 128th, or a zero byte at any position, moves everything gathered so far to the
        // target, and later characters go straight there.
        if (!spilled && c != '\0' && used < sizeof(block) - 1) {
            block[used++] = c;
            return;
        }
        if (!spilled)
            Spill();
        // A failed growth is not noticed here. The target keeps it as its error state, which the
        // callers ask for with QxFOIsOkay when the token is complete.
        target += c;
    }
    // Tells the callers that do not use Finish where the characters are: in the target when true,
    // in the block when false. Text must not be used for the value once this is true, as the block
    // then holds just the beginning.
    bool Spilled() const { return spilled; }
    // The gathered characters while nothing has moved to the text.
    char const* Text()
    {
        // Add stops at 127 characters, so this index stays inside the block. Writing the zero at
        // each call lets gathering go on afterwards without undoing anything.
        block[used] = '\0';
        return block;
    }
    // Hands the gathered characters to the text, once, at the token's end.
    void Finish()
    {
        // Needed for an empty token too: in replace mode it is this step that clears what the
        // target held before. A second call does nothing, since the first one has set the flag.
        if (!spilled)
            Spill();
    }

private:
    my_Token(my_Token const&) = delete;
    my_Token& operator=(my_Token const&) = delete;

    void Spill()
    {
        spilled = true;
        // The scratch string is reset here and not at construction, so a short number leaves the
        // shared string entirely alone.
        if (mode == scratch)
            my_ResetScratch(target);
        if (mode == append)
            target += Text();
        else
            target = Text();
    }

    QxStdString& target;
    Mode mode;
    std::uint32_t used;
    // Goes from false to true once and does not come back; from then on the block is out of use.
    bool spilled;
    char block[128];
};

// The characters of an integer: white space skipped, then a sign or digit
// and the digits after it, into the token; the text already holds held
// characters. Answers the status of the first steps; the loop's own status,
// and the character after the digits, go to the caller for my_EndToken.
long my_GatherInteger(QxLowLevelAsciiReader& reader, my_Token& text, std::uint32_t held, char& c, long& status)
{
    // Failures up to the first accepted character are returned directly. Later ones go into the
    // caller's status instead, so that the caller can first hand over the characters gathered
    // until then.
    QX_PASS_ON(reader.SkipWhitespace());
    QX_PASS_ON(reader.GetChar(c));
    // A character that cannot start an integer ends the call with 1001. It has already been taken
    // from the reader and is not put back.
    if (!my_IsDigit(c) && c != '+' && c != '-') {
        GK_REPORT(1001);
        return 1001;
    }
    status = 1000;
    std::uint32_t count = 0;
    for (;;) {
        // The limit covers the whole text, including what an appending caller already had in it.
        // That is the reason ReadNumberAsString passes its current length as held.
        if (held + count >= s_nMaxTokenLength) {
            status = 1007;
            break;
        }
        text.Add(c);
        ++count;
        status = reader.GetChar(c);
        // A sign is accepted as the first character alone. From "12-3 " the digits 12 are gathered
        // and '-' stays in c; my_EndToken puts it back, so the next integer read gives -3.
        if (status != 1000 || !my_IsDigit(c))
            break;
    }
    return 1000;
}

} // namespace

// ===========================================================================
// Character input sources
// ===========================================================================

QxLowLevelAsciiInput::~QxLowLevelAsciiInput() {}

// The three abilities GetString, PutBackChar and Rewind come as pairs of a question and an
// operation. A source that offers one must override both, since the operations here fail with 1001
// and callers ask the question before they call.
bool QxLowLevelAsciiInput::IsGetStringAvailable()
{
    return false;
}

long QxLowLevelAsciiInput::GetString(unsigned long, QxStdString&)
{
    GK_REPORT(1001);
    return 1001;
}

bool QxLowLevelAsciiInput::IsPutBackCharAvailable()
{
    return false;
}

long QxLowLevelAsciiInput::PutBackChar(char)
{
    GK_REPORT(1001);
    return 1001;
}

bool QxLowLevelAsciiInput::IsRewindAvailable()
{
    return false;
}

long QxLowLevelAsciiInput::Rewind()
{
    GK_REPORT(1001);
    return 1001;
}

QxLowLevelAsciiFileInput::QxLowLevelAsciiFileInput() : handle(nullptr), atEnd(false) {}

// Closing needs a test because the handle is null before the first Open and after a failed one.
QxLowLevelAsciiFileInput::~QxLowLevelAsciiFileInput()
{
    if (handle)
        std::fclose(handle);
}

long QxLowLevelAsciiFileInput::Open(QxStdString const& name)
{
    return my_OpenForReading(handle, atEnd, name);
}

// Answers 1000 even at the end of the file and then leaves c unchanged. The end shows through
// EndOfFile after the read that ran into it, so an empty file does not look ended directly after
// Open.
long QxLowLevelAsciiFileInput::GetChar(char& c)
{
    int got = my_ReadByte(handle, atEnd);
    if (got != EOF)
        c = static_cast<char>(static_cast<unsigned char>(got));
    return 1000;
}

bool QxLowLevelAsciiFileInput::EndOfFile()
{
    return atEnd;
}

// Adds line reading, put-back and rewind to a source that lacks them. The source is held by
// reference and must outlive this object. Characters read are recorded in history, and
// replayPosition is the index of the next one to hand out again; it equals the size of the record
// when nothing is being replayed.
QxSmarterLowLevelAsciiInput::QxSmarterLowLevelAsciiInput(QxLowLevelAsciiInput& wrapped)
    : source(wrapped), history(), replayPosition(0), putBack(), atEnd(wrapped.EndOfFile())
{
}

QxSmarterLowLevelAsciiInput::~QxSmarterLowLevelAsciiInput() {}

bool QxSmarterLowLevelAsciiInput::BufferedCharactersAvailable()
{
    // Characters put back come before those being replayed, as they were the most recent ones
    // handed out.
    if (putBack.size() != 0)
        return true;
    return replayPosition < history.size();
}

char QxSmarterLowLevelAsciiInput::PopBufferedCharacter()
{
    if (putBack.size() != 0) {
        // The put-back text works as a stack: after 'b' and then 'a' were put back, the next reads
        // give 'a' and 'b'.
        char c = putBack.back();
        putBack.pop_back();
        return c;
    }
    // A replayed character stays in the record and just the position moves on, so the beginning
    // can be replayed more than once.
    if (replayPosition < history.size())
        return history[replayPosition++];
    // Reached when nothing is buffered. The zero cannot be told from a real zero byte, so callers
    // ask BufferedCharactersAvailable first.
    return 0;
}

long QxSmarterLowLevelAsciiInput::GetChar(char& c)
{
    if (BufferedCharactersAvailable()) {
        c = PopBufferedCharacter();
        atEnd = false;
        return 1000;
    }
    // The source reads into a copy. If the read meets the end, neither c nor the record changes.
    char got = c;
    QX_PASS_ON(source.GetChar(got));
    if (source.EndOfFile()) {
        atEnd = true;
        return 1000;
    }
    c = got;
    atEnd = false;
    // Recording stops at 1000 characters. Rewind can therefore restore the input exactly only
    // while no character beyond the record has been taken, a limit that PrepInputSource respects.
    if (history.size() < 1000) {
        history += got;
        QX_PASS_ON(QxFOIsOkay(history));
        // Moves the position along with the record; without this step the character just handed
        // out would be replayed by the next call.
        ++replayPosition;
    }
    return 1000;
}

bool QxSmarterLowLevelAsciiInput::EndOfFile()
{
    // The source may have ended already while buffered characters are still to come, for instance
    // after a rewind of a short file. The end stays hidden until they are used up.
    if (BufferedCharactersAvailable())
        return false;
    return atEnd;
}

bool QxSmarterLowLevelAsciiInput::IsGetStringAvailable()
{
    return true;
}

// Counts n as fgets does: at most n - 1 characters, ending early behind a line feed, which stays
// in the chunk. A carriage return does not end it. n serves as remaining room and as stop flag in
// one: a line feed sets it to 0, and the later stages run only while it is above 1. With n at 82,
// a line of 80 characters and its line feed fit whole.
long QxSmarterLowLevelAsciiInput::GetString(unsigned long n, QxStdString& chunk)
{
    bool endKnown = EndOfFile(); // what the caller could know before this read
    chunk = "";
    QX_PASS_ON(QxFOIsOkay(chunk));
    // What was put back or is being replayed comes first. If room is left afterwards, nothing is
    // buffered any more, which the stages below rely on.
    while (n >= 2 && BufferedCharactersAvailable()) {
        char c = PopBufferedCharacter();
        chunk += c;
        if (c == '\n')
            n = 0;
        else
            --n;
    }
    QX_PASS_ON(QxFOIsOkay(chunk));
    // The chunk carries what was buffered, so the end may show as soon as
    // nothing is left; a character handed out alone must not be followed by it.
    if (!BufferedCharactersAvailable() && source.EndOfFile())
        atEnd = true;
    else if (chunk.size() != 0)
        atEnd = false;

    if (n > 1 && source.EndOfFile()) {
        if (chunk.size() != 0)
            return 1000;
        // A chunk without characters is an error only if the end showed before the call. Reading
        // "a\n" line by line gives the line, then an empty chunk with 1000, then 1001.
        if (endKnown) {
            GK_REPORT(1001);
            return 1001;
        }
        return 1000; // this read met the end, which now shows
    }

    // A source able to read strings fills the remaining room in one call. Its piece joins the
    // record whole, so the record may grow past 1000 here.
    if (n > 1 && source.IsGetStringAvailable()) {
        QxStdString piece;
        QX_PASS_ON(source.GetString(n, piece));
        QX_PASS_ON(QxFOIsOkay(piece));
        atEnd = source.EndOfFile();
        chunk += piece;
        QX_PASS_ON(QxFOIsOkay(chunk));
        if (history.size() < 1000) {
            history += piece;
            QX_PASS_ON(QxFOIsOkay(history));
            // Nothing is buffered at this point, so the position was at the end of the record and
            // must move by the full piece to stay there.
            replayPosition += piece.size();
        }
        n = 0;
    }

    // Readers take whole files a line at a time through here: once the record
    // a rewind replays is full, nothing is buffered and each character goes
    // from the source into a run that joins the chunk once, without the
    // per-character bookkeeping of GetChar.
    char run[128];
    std::uint32_t filled = 0;
    // Joins the gathered run to the chunk. It must be called on each way out of the loops below,
    // or up to 127 characters would be lost.
    auto flush = [&]() {
        if (filled)
            chunk += QxStdString(run, filled);
        filled = 0;
    };
    // One character into the run; a line end starts the count again.
    auto take = [&](char c) {
        run[filled++] = c;
        // The run is emptied as soon as it is full, so that the next character has a place at
        // index 0.
        if (filled == sizeof run)
            flush();
        if (c == '\n')
            n = 0;
        else
            --n;
    };
    // Going past GetChar is allowed only when the record is full, because until then each
    // character must be added to it.
    bool direct = history.size() >= 1000 && !BufferedCharactersAvailable();
    // A plain file source is asked without a virtual call per character.
    QxLowLevelAsciiFileInput* file =
        typeid(source) == typeid(QxLowLevelAsciiFileInput) ? static_cast<QxLowLevelAsciiFileInput*>(&source) : nullptr;
    // The test above compares the exact type: a class derived from the file input might override
    // GetChar, and its version would be passed over by reading the handle directly.
    if (direct && file && n >= 2 && !file->atEnd) {
        // The same reads as the file source's GetChar, with the handle held.
        std::FILE* const handle = file->handle;
        // A file input that was not opened counts as ended, as in my_ReadByte. Setting its flag
        // also keeps the general loop below from running.
        if (!handle) {
            file->atEnd = true;
            atEnd = true;
        }
        while (handle) {
            int const got = getc_unlocked(handle);
            if (got == EOF) {
                // Both flags are set: the file's own, so that later reads and the loop below see
                // the end, and the one of this object, which EndOfFile answers from.
                file->atEnd = true;
                atEnd = true;
                break;
            }
            take(static_cast<char>(static_cast<unsigned char>(got)));
            if (n < 2) {
                // The room is used up or a line feed was taken. Even if this was the last byte of
                // the file, the end does not show until another read runs into it.
                atEnd = false;
                break;
            }
        }
    }
    while (n >= 2 && !source.EndOfFile()) {
        char c = 0;
        // GetChar of this object records the character and maintains atEnd; the direct call to the
        // source does neither, so the flag is set by hand below.
        long const status = direct ? source.GetChar(c) : GetChar(c);
        if (status != 1000) {
            // Characters taken before the failure still reach the chunk, so they are not lost for
            // a caller that looks at it.
            flush();
            QX_PASS_ON(status);
        }
        bool const ended = source.EndOfFile();
        if (direct)
            atEnd = ended;
        // At the end no character was delivered and c still holds its zero, so it must not be
        // taken into the run.
        if (ended)
            break;
        // The record can fill up in the middle of a line. From the next character on, the loop
        // then reads straight from the source.
        if (!direct)
            direct = history.size() >= 1000 && !BufferedCharactersAvailable();
        take(c);
    }
    flush();
    QX_PASS_ON(QxFOIsOkay(chunk));
    return 1000;
}

bool QxSmarterLowLevelAsciiInput::IsPutBackCharAvailable()
{
    return true;
}

long QxSmarterLowLevelAsciiInput::PutBackChar(char c)
{
    // If the source can take characters back, it keeps them itself and the stack here stays empty.
    // Otherwise they are held here, with no fixed limit on their number.
    if (source.IsPutBackCharAvailable()) {
        QX_PASS_ON(source.PutBackChar(c));
        return 1000;
    }
    putBack.push_back(c);
    QX_PASS_ON(QxFOIsOkay(putBack));
    return 1000;
}

bool QxSmarterLowLevelAsciiInput::IsRewindAvailable()
{
    return true;
}

long QxSmarterLowLevelAsciiInput::Rewind()
{
    if (source.IsRewindAvailable()) {
        QX_PASS_ON(source.Rewind());
        return 1000;
    }
    // Starts the replay at the first recorded character. Characters still in the put-back text are
    // not dropped and come before it. The end flag needs no reset, since EndOfFile answers false
    // while recorded characters are left to replay.
    replayPosition = 0;
    return 1000;
}

// ===========================================================================
// Token reader
// ===========================================================================

QxLowLevelAsciiReader::QxLowLevelAsciiReader(bool comments)
    : source(nullptr), ownsSource(false), cStyleComments(comments), whitespaceInDoubles(false),
      skipNewlines(false), putBack()
{
}

// A source given through AttachInput stays the caller's and is left alone.
QxLowLevelAsciiReader::~QxLowLevelAsciiReader()
{
    if (ownsSource)
        delete source;
}

long QxLowLevelAsciiReader::Open(QxStdString const& name)
{
    return my_OpenOwned<QxLowLevelAsciiFileInput>(source, ownsSource, name);
}

long QxLowLevelAsciiReader::AttachInput(QxLowLevelAsciiInput& input)
{
    return my_AttachBorrowed(source, ownsSource, input);
}

QxLowLevelAsciiInput* QxLowLevelAsciiReader::GetInput()
{
    return source;
}

void QxLowLevelAsciiReader::AllowWhitespaceInDoubles()
{
    // Can be switched on but not off again; the same holds for SkipNewlines.
    whitespaceInDoubles = true;
}

void QxLowLevelAsciiReader::SkipNewlines()
{
    skipNewlines = true;
}

bool QxLowLevelAsciiReader::EndOfFile()
{
    // A reader without a source counts as ended. The answer comes from the source alone:
    // characters waiting in the reader's own put-back text do not enter into it.
    return source ? source->EndOfFile() : true;
}

// Private and used only here: inline, so that a character costs no call chain.
#if defined(__GNUC__)
#define QX_CHARACTER_PATH inline __attribute__((always_inline))
#else
#define QX_CHARACTER_PATH inline
#endif

// The token readers take the character path, the put-back and the skip of
// white space into their own bodies: per token, not per call, is the cost.
#if defined(__GNUC__) && !defined(__clang__)
#define QX_TOKEN_PATH __attribute__((flatten))
#else
#define QX_TOKEN_PATH
#endif

// The lowest step of the reader: it delivers raw characters, with comments and line ends still in
// them. The end is told through atEnd next to a status of 1000, and c is then unchanged, so
// callers look at the flag before using c.
QX_CHARACTER_PATH long QxLowLevelAsciiReader::GetCharInternalInteral(char& c, bool& atEnd)
{
    atEnd = false;
    // Characters put back come first, last in first out, and are served even after the source has
    // ended.
    if (putBack.size() != 0) {
        c = putBack.back();
        putBack.pop_back();
        QX_PASS_ON(QxFOIsOkay(putBack));
        return 1000;
    }
    if (!source || source->EndOfFile()) {
        atEnd = true;
        return 1000;
    }
    char got = c;
    QX_PASS_ON(source->GetChar(got));
    if (source->EndOfFile()) {
        atEnd = true;
        return 1000;
    }
    c = got;
    return 1000;
}

long QxLowLevelAsciiReader::ReadCStyleCommentBody(bool& atEnd)
{
    for (;;) {
        char c = 0;
        QX_PASS_ON(GetCharInternalInteral(c, atEnd));
        if (atEnd)
            return 1000;
        while (c == '*') {
            QX_PASS_ON(GetCharInternalInteral(c, atEnd));
            if (atEnd || c == '/')
                return 1000;
        }
    }
}

QX_CHARACTER_PATH long QxLowLevelAsciiReader::GetCharInternal(char& c, bool& atEnd)
{
    // With both filters off, the raw character is the answer and the checks below cost nothing.
    if (!cStyleComments && !skipNewlines)
        return GetCharInternalInteral(c, atEnd);
    QX_PASS_ON(GetCharInternalInteral(c, atEnd));
    if (atEnd)
        return 1000;
    while (cStyleComments && c == '/') {
        char next = 0;
        QX_PASS_ON(GetCharInternalInteral(next, atEnd));
        if (atEnd)
            return 1000;
        if (next != '*') {
            // A slash that opens no comment is an ordinary character. The one read to find that
            // out goes back, and the slash itself stays in c as the result.
            QX_PASS_ON(PutBackChar(next));
            break;
        }
        QX_PASS_ON(ReadCStyleCommentBody(atEnd));
        if (atEnd)
            return 1000;
        QX_PASS_ON(GetCharInternalInteral(c, atEnd));
        if (atEnd)
            return 1000;
    }
    // Skips a whole run of carriage returns and line feeds, so text broken over several lines
    // reads as one.
    while (skipNewlines && my_IsLineEnd(c)) {
        QX_PASS_ON(GetCharInternalInteral(c, atEnd));
        if (atEnd)
            return 1000;
    }
    return 1000;
}

// Here the end of input is an error, 1001, unlike in GetChar of the sources. The token readers
// lean on this: their loops end on the status alone and need no separate test for the end.
long QxLowLevelAsciiReader::GetChar(char& c)
{
    bool atEnd = false;
    char got = c;
    QX_PASS_ON(GetCharInternal(got, atEnd));
    if (atEnd) {
        GK_REPORT(1001);
        return 1001;
    }
    c = got;
    return 1000;
}

// Takes back more than one character if need be, in reverse order of reading. A character put back
// passes the comment and line-end filters once more when it is read again.
long QxLowLevelAsciiReader::PutBackChar(char c)
{
    putBack.push_back(c);
    QX_PASS_ON(QxFOIsOkay(putBack));
    return 1000;
}

QX_TOKEN_PATH long QxLowLevelAsciiReader::SkipWhitespace()
{
    for (;;) {
        char c = 0;
        bool atEnd = false;
        QX_PASS_ON(GetCharInternal(c, atEnd));
        // Input that ends within the white space is no failure here; the next GetChar reports it.
        if (atEnd)
            return 1000;
        if (!my_IsWhite(c)) {
            // The first other character has to be read to be recognised, so it goes back for the
            // caller to read again.
            QX_PASS_ON(PutBackChar(c));
            return 1000;
        }
    }
}

QX_TOKEN_PATH long QxLowLevelAsciiReader::ReadWord(QxStdString& word)
{
    my_Token text(word, my_Token::replace);
    long status = SkipWhitespace();
    std::uint32_t count = 0;
    char c = 0;
    // A word runs up to the next white space character. If the input ends first, GetChar leaves
    // 1001 in status: the word then holds its characters, but the call answers 1001.
    while (status == 1000) {
        status = GetChar(c);
        if (status != 1000 || my_IsWhite(c))
            break;
        // The limit stops an endless word before the string's growth would. The characters taken
        // up to then are still handed over by Finish.
        if (count >= s_nMaxTokenLength) {
            status = 1007;
            break;
        }
        text.Add(c);
        ++count;
    }
    text.Finish();
    // The word is readable whatever happened; a failed growth shows in the check.
    long check = QxFOIsOkay(word);
    // The check was taken from the text before the put-back, and my_EndToken looks at it after the
    // put-back has been done.
    return my_EndToken(*this, status, c, check);
}

QX_TOKEN_PATH long QxLowLevelAsciiReader::ReadNumberAsString(QxStdString& digits)
{
    // The digits are appended to what the string holds, so it must be usable from the start. A
    // caller that wants the number alone passes an empty string.
    QX_PASS_ON(QxFOIsOkay(digits));
    my_Token text(digits, my_Token::append);
    char c = 0;
    long status = 1000;
    QX_PASS_ON(my_GatherInteger(*this, text, digits.size(), c, status));
    text.Finish();
    long check = QxFOIsOkay(digits);
    return my_EndToken(*this, status, c, check);
}

// Converts the digits of a number read by ReadNumberAsString; a value outside
// [lowest, highest] is invalid input, not a wrapped or clipped number.
QX_TOKEN_PATH long QxLowLevelAsciiReader::ReadInteger(long long& value, long long lowest, long long highest)
{
    // As ReadNumberAsString, with the digits on the stack.
    static QxStdString s_text;
    // Numbers of up to 127 characters stay in the token's own block. The static string is used for
    // longer ones only, and its content holds until the next long integer is read.
    my_Token digits(s_text, my_Token::scratch);
    char c = 0;
    long status = 1000;
    QX_PASS_ON(my_GatherInteger(*this, digits, 0, c, status));
    // While nothing has spilled, the shared string was not involved, and an error state left in it
    // by an earlier call must not fail this number.
    long check = digits.Spilled() ? QxFOIsOkay(s_text) : 1000;
    QX_PASS_ON(my_EndToken(*this, status, c, check));
    bool outOfRange = false;
    long long converted = my_ToLongLong(digits.Spilled() ? s_text.c_str() : digits.Text(), outOfRange);
    // For ReadInt the text 3000000000 fits a long long but lies above INT_MAX, so the answer is
    // 1007 and value keeps what it held. The digits have been consumed by then.
    if (outOfRange || converted < lowest || converted > highest) {
        GK_REPORT(1007);
        return 1007;
    }
    value = converted;
    return 1000;
}

long QxLowLevelAsciiReader::ReadLong(long& value)
{
    long long converted = 0;
    // Where long has 64 bits, these bounds are those of long long, and only the outOfRange flag
    // can still refuse a number.
    QX_PASS_ON(ReadInteger(converted, LONG_MIN, LONG_MAX));
    value = static_cast<long>(converted);
    return 1000;
}

long QxLowLevelAsciiReader::ReadInt(int& value)
{
    long long converted = 0;
    QX_PASS_ON(ReadInteger(converted, INT_MIN, INT_MAX));
    value = static_cast<int>(converted);
    return 1000;
}

QX_TOKEN_PATH long QxLowLevelAsciiReader::ReadDouble(double& value)
{
    static QxStdString s_text;
    my_Token text(s_text, my_Token::scratch);
    QX_PASS_ON(SkipWhitespace());
    char c = 0;
    QX_PASS_ON(GetChar(c));
    if (c == 'l')
        c = '1'; // a lower-case ell written for a one
    // As for integers, a character that cannot start a number gives 1001 and is not put back.
    // White space before the number has been skipped already.
    if (!my_IsDigit(c) && c != '+' && c != '-' && c != '.') {
        GK_REPORT(1001);
        return 1001;
    }
    text.Add(c);
    std::uint32_t count = 1;
    long status = 1000;
    for (;;) {
        status = GetChar(c);
        if (status != 1000)
            break;
        // Characters are gathered by kind, not by grammar; how much of them forms the number is
        // left to the conversion. An exponent is recognised by E or e only, so a letter D ends the
        // number.
        if (my_IsDigit(c) || c == '.' || c == 'E' || c == 'e' || c == '+' || c == '-') {
            if (count >= s_nMaxTokenLength) {
                status = 1007;
                break;
            }
            text.Add(c);
            ++count;
        } else if (!(whitespaceInDoubles && my_IsWhite(c))) {
            // The first character that is no part of a number ends the loop. With white space
            // allowed it is passed over instead, so "1. 5," reads as 1.5. Numbers parted by
            // nothing but blanks then run together: "1 2," gives 12, so such input needs another
            // separator.
            break;
        }
    }
    long check = text.Spilled() ? QxFOIsOkay(s_text) : 1000;
    status = my_EndToken(*this, status, c, check);
    // Handed on without the macro, because my_EndToken has reported the failure already.
    if (status != 1000)
        return status;
    double converted = my_ToDouble(text.Spilled() ? s_text.c_str() : text.Text());
    // A number with an exponent such as 1e999 is refused here, and value keeps what it held
    // before.
    if (std::isinf(converted) || std::isnan(converted)) {
        // Only digits, signs, points and exponents were read: an infinity is an
        // exponent beyond the range of a double.
        GK_REPORT(1007);
        return 1007;
    }
    value = converted;
    return 1000;
}

// ===========================================================================
// 80-column line reader
// ===========================================================================

QxLowLevelAscii80Reader::QxLowLevelAscii80Reader()
    : source(nullptr), ownsSource(false), ownedOriginal(nullptr), fixedRecords(false), skipExtraLineEnds(false)
{
}

QxLowLevelAscii80Reader::~QxLowLevelAscii80Reader()
{
    // The wrapper goes first; the source behind it is released by ownedOriginal.
    if (ownsSource)
        delete source;
}

long QxLowLevelAscii80Reader::Open(QxStdString const& name)
{
    // my_OpenOwned has reported a failure itself. The reader then still has its former source, and
    // the layout flags below are left valid for it.
    long status = my_OpenOwned<QxLowLevelAsciiFileInput>(source, ownsSource, name);
    if (status != 1000)
        return status;
    // The wrapper over the former source went first; the source behind it goes now.
    ownedOriginal.reset(nullptr);
    fixedRecords = false;
    // PrepInputSource sets this flag but does not clear it. Without the reset, the habit of the
    // former file would be applied to the new one.
    skipExtraLineEnds = false;
    QX_PASS_ON(PrepInputSource());
    return 1000;
}

long QxLowLevelAscii80Reader::AttachInput(QxLowLevelAsciiInput& input)
{
    // The source may be the wrapper, which refers to the object in ownedOriginal; so it is deleted
    // first, and the original is released by the next statement.
    if (ownsSource)
        delete source;
    ownedOriginal.reset(nullptr);
    source = &input;
    ownsSource = false;
    fixedRecords = false;
    skipExtraLineEnds = false;
    QX_PASS_ON(PrepInputSource());
    return 1000;
}

// Makes sure that the source can do what ReadLine needs, looks at the beginning of the input to
// tell fixed 80-character records from lines with line ends, and rewinds.
long QxLowLevelAscii80Reader::PrepInputSource()
{
    if (!source) {
        GK_REPORT(1006);
        return 1006;
    }
    // GetString delivers whole cards, PutBackChar returns the character read after a run of line
    // ends, and Rewind undoes the look at the beginning. A source that lacks one of the three is
    // wrapped.
    if (!(source->IsGetStringAvailable() && source->IsPutBackCharAvailable() && source->IsRewindAvailable())) {
        // The wrapper is made before ownership moves, so that a failure leaves
        // the reader's ownership as it was.
        QxSmarterLowLevelAsciiInput* wrapper = new (std::nothrow) QxSmarterLowLevelAsciiInput(*source);
        if (!wrapper) {
            GK_REPORT(1002);
            return 1002;
        }
        // An owned source moves to ownedOriginal and lives on behind the wrapper. A borrowed one
        // stays the caller's, while the wrapper itself belongs to the reader in both cases, hence
        // the flag set below.
        if (ownsSource)
            ownedOriginal.reset(source);
        source = wrapper;
        ownsSource = true;
    }

    // Catches an end that is known beforehand. An empty file just opened shows its end only in the
    // GetString below; it is taken as fixed records, and ReadLine then gives empty lines.
    if (source->EndOfFile()) {
        GK_REPORT(1001);
        return 1001;
    }

    QxStdString text;
    // Asks for at most 997 characters, and at most one more is read below. That makes 998, within
    // the 1000 that the wrapper records, so the rewind at the end brings all of them back.
    QX_PASS_ON(source->GetString(998, text));
    QX_PASS_ON(QxFOIsOkay(text));

    std::uint32_t length = text.size();
    std::uint32_t scanned = 0;
    bool lineEndFound = false;
    fixedRecords = true;
    // The scan stops at a zero character, at the first line end or at the end of the chunk. The
    // chunk itself ends behind the first line feed, if there is one.
    for (std::uint32_t i = 0; i < length && text[i] != '\0'; ++i) {
        ++scanned;
        if (!my_IsLineEnd(text[i]))
            continue;
        lineEndFound = true;
        fixedRecords = false;
        char next = 0;
        bool haveNext = false;
        // The character after the line end decides about extra line ends. When the line end is the
        // last one in the chunk, the next has to be taken from the source, which may have none
        // left.
        if (i + 1 < length) {
            next = text[i + 1];
            haveNext = true;
        } else {
            QX_PASS_ON(source->GetChar(next));
            haveNext = !source->EndOfFile();
        }
        // Set for CR LF and equally for two line feeds in a row. ReadLine then passes over the
        // whole run of line ends after a line.
        if (haveNext && my_IsLineEnd(next))
            skipExtraLineEnds = true;
        break;
    }
    // Without a line end the input counts as fixed records if more than 989 characters were
    // scanned or if the input ended within the chunk. A zero character that stops the scan early,
    // with more input behind it, leaves the reader in line mode.
    if (!lineEndFound)
        fixedRecords = scanned > 989 || source->EndOfFile();

    QX_PASS_ON(source->Rewind());
    return 1000;
}

// Delivers the next card of at most 80 characters. At the end of input it answers 1000 with an
// empty line, so the caller tells the end by EndOfFile or by the empty result.
long QxLowLevelAscii80Reader::ReadLine(QxStdString& line)
{
    line = "";
    QX_PASS_ON(QxFOIsOkay(line));
    if (!source) {
        GK_REPORT(1006);
        return 1006;
    }

    if (fixedRecords) {
        if (source->EndOfFile())
            return 1000;
        // 81 counts as for fgets and gives up to 80 characters: one record, with no line end to
        // remove.
        QX_PASS_ON(source->GetString(81, line));
        QX_PASS_ON(QxFOIsOkay(line));
    } else {
        // A line that consists of its line end alone becomes empty below and is passed over, so in
        // this mode an empty result means that the input has ended. A line of blanks is not empty
        // and is delivered.
        while (line.size() == 0) {
            if (source->EndOfFile())
                return 1000;
            // Up to 81 characters: 80 columns and the line end. A full card with its line feed
            // thus arrives whole, and a chunk of 81 characters without a line end shows that the
            // line is too long.
            QX_PASS_ON(source->GetString(82, line));
            QX_PASS_ON(QxFOIsOkay(line));
            std::uint32_t length = line.size();
            if (length == 0)
                return 1000;
            if (!my_IsLineEnd(line[length - 1])) {
                if (length <= 80)
                    return 1000; // a last line without a line end
                // Longer than a card: drop the rest of it, its line end included.
                while (!source->EndOfFile()) {
                    char c = 0;
                    // The source's GetChar answers 1000 at the end too, so the end is asked for
                    // before c is judged.
                    QX_PASS_ON(source->GetChar(c));
                    if (source->EndOfFile() || my_IsLineEnd(c))
                        break;
                }
            }
            // Removes the line end or, for a line that was too long, the 81st character. Either
            // way at most 80 characters remain.
            line.erase(length - 1, 1u);
            if (skipExtraLineEnds) {
                // For a full card ended by CR LF, the carriage return was the 81st character and
                // the line feed is still unread. This loop takes it and any further line ends up
                // to the next line's first character.
                while (!source->EndOfFile()) {
                    char c = 0;
                    QX_PASS_ON(source->GetChar(c));
                    if (source->EndOfFile())
                        break;
                    if (!my_IsLineEnd(c)) {
                        // The first character of the next line was read in order to see that the
                        // run is over; it has to go back, or that line would lose its first
                        // column.
                        QX_PASS_ON(source->PutBackChar(c));
                        break;
                    }
                }
            }
        }
    }

    // Guards the promise to callers that index up to 80 columns; a longer line gives the status of
    // the failed check instead.
    QX_PASS_ON(qx_assert2(line.size() <= 80, s_szSource, __LINE__, 1005));
    return 1000;
}

bool QxLowLevelAscii80Reader::EndOfFile()
{
    return source ? source->EndOfFile() : true;
}

// Checks the columns from first up to but not including end, counted from 0, for a right-justified
// number: blanks, then digits to the last column. "   12" passes; "12   ", "1 2" and a blank field
// do not, nor does a line that ends before the field does.
bool QxLowLevelAscii80Reader::HasProperLineNumber(QxStdString const& line, unsigned int first, unsigned int end)
{
    qx_assert(first < end, s_szSource, __LINE__);
    if (QxFOIsOkay(line) != 1000)
        return false;
    if (line.size() < end)
        return false;
    unsigned int i = first;
    while (i < end && line[i] == ' ')
        ++i;
    if (i == end)
        return false;
    for (; i < end; ++i)
        if (!my_IsDigit(line[i]))
            return false;
    return true;
}

// ===========================================================================
// Character output and text writer
// ===========================================================================

QxLowLevelAsciiOutput::~QxLowLevelAsciiOutput() {}

// Fallback for outputs that handle single characters only. It stops at the first failure, so the
// start of the text may have been written by then.
long QxLowLevelAsciiOutput::PutString(QxStdString const& text)
{
    QX_PASS_ON(QxFOIsOkay(text));
    std::uint32_t length = text.size();
    for (std::uint32_t i = 0; i < length; ++i)
        QX_PASS_ON(PutChar(text[i]));
    return 1000;
}

QxLowLevelAsciiFileOutput::QxLowLevelAsciiFileOutput() : handle(nullptr) {}

QxLowLevelAsciiFileOutput::~QxLowLevelAsciiFileOutput()
{
    if (handle)
        std::fclose(handle);
}

// Without append an existing file is emptied as soon as it is opened. The former file is closed
// first and is not kept if the new one cannot be opened.
long QxLowLevelAsciiFileOutput::Open(QxStdString const& name, bool append)
{
    QX_PASS_ON(QxFOIsOkay(name));
    if (handle) {
        std::fclose(handle);
        handle = nullptr;
    }
    if (my_UsableFileName(name))
        handle = std::fopen(name.c_str(), append ? "a" : "w");
    if (!handle) {
        GK_REPORT(2004);
        return 2004;
    }
    return 1000;
}

long QxLowLevelAsciiFileOutput::PutChar(char c)
{
    // ferror stays set once a write has failed, so later calls fail as well even if their
    // character finds room in the buffer.
    if (!handle || std::fputc(static_cast<unsigned char>(c), handle) == EOF || std::ferror(handle)) {
        GK_REPORT(2004);
        return 2004;
    }
    return 1000;
}

long QxLowLevelAsciiFileOutput::PutString(QxStdString const& text)
{
    QX_PASS_ON(QxFOIsOkay(text));
    std::size_t length = text.size();
    // An empty text writes 0 of 0 characters and counts as success, provided that a file is open.
    if (!handle || std::fwrite(text.c_str(), 1, length, handle) != length || std::ferror(handle)) {
        GK_REPORT(2004);
        return 2004;
    }
    return 1000;
}

long QxLowLevelAsciiFileOutput::SetBuffer(std::size_t size)
{
    if (!handle) {
        GK_REPORT(2004);
        return 2004;
    }
    // The new block is held locally until setvbuf has accepted it; on failure it is freed and the
    // file keeps the buffer it had. The C library wants setvbuf called before other operations on
    // the stream, so the place for this is directly after Open.
    std::unique_ptr<char[]> block(new (std::nothrow) char[size]);
    if (!block || std::setvbuf(handle, block.get(), _IOFBF, size) != 0) {
        GK_REPORT(1002);
        return 1002;
    }
    // The file keeps using the block until it is closed, before the block goes.
    buffer = std::move(block);
    return 1000;
}

long QxLowLevelAsciiFileOutput::Flush()
{
    // Buffered output may fail as late as here. The destructor closes the file without looking at
    // the result, so a caller that needs to know must flush first.
    if (!handle || std::fflush(handle) != 0 || std::ferror(handle)) {
        GK_REPORT(2004);
        return 2004;
    }
    return 1000;
}

// The stream is held by reference and must outlive this object.
QxLowLevelAsciiStreamOutput::QxLowLevelAsciiStreamOutput(std::ostream& stream) : outStream(stream) {}

QxLowLevelAsciiStreamOutput::~QxLowLevelAsciiStreamOutput() {}

long QxLowLevelAsciiStreamOutput::PutChar(char c)
{
    // The state of the stream is not examined; a failed stream still gives 1000 here and in
    // PutString.
    outStream.put(c);
    return 1000;
}

long QxLowLevelAsciiStreamOutput::PutString(QxStdString const& text)
{
    QX_PASS_ON(QxFOIsOkay(text));
    outStream << text;
    return 1000;
}

QxLowLevelAsciiWriter::QxLowLevelAsciiWriter() : sink(nullptr), ownsSink(false) {}

QxLowLevelAsciiWriter::~QxLowLevelAsciiWriter()
{
    if (ownsSink)
        delete sink;
}

long QxLowLevelAsciiWriter::Open(QxStdString const& name)
{
    // The false means that an existing file is overwritten and not appended to.
    return my_OpenOwned<QxLowLevelAsciiFileOutput>(sink, ownsSink, name, false);
}

long QxLowLevelAsciiWriter::AttachOutput(QxLowLevelAsciiOutput& output)
{
    return my_AttachBorrowed(sink, ownsSink, output);
}

long QxLowLevelAsciiWriter::PutChar(char c)
{
    if (!sink) {
        GK_REPORT(2004);
        return 2004;
    }
    QX_PASS_ON(sink->PutChar(c));
    return 1000;
}

long QxLowLevelAsciiWriter::PutString(QxStdString const& text)
{
    if (!sink) {
        GK_REPORT(2004);
        return 2004;
    }
    QX_PASS_ON(sink->PutString(text));
    return 1000;
}

long QxLowLevelAsciiWriter::SetFileBuffer(std::size_t size)
{
    if (!sink) {
        GK_REPORT(2004);
        return 2004;
    }
    // A borrowed output is left as it is and the call succeeds without effect: its type is not
    // known here, and its buffering is its owner's affair.
    if (!ownsSink)
        return 1000;
    // What the writer owns it made in Open: a file output.
    QX_PASS_ON(static_cast<QxLowLevelAsciiFileOutput*>(sink)->SetBuffer(size));
    return 1000;
}

long QxLowLevelAsciiWriter::Flush()
{
    if (!sink) {
        GK_REPORT(2004);
        return 2004;
    }
    // Answers 1000 for a borrowed output without flushing it, so whoever owns that output has to
    // flush it.
    if (!ownsSink)
        return 1000;
    QX_PASS_ON(static_cast<QxLowLevelAsciiFileOutput*>(sink)->Flush());
    return 1000;
}

long QxLowLevelAsciiWriter::WriteComma()
{
    if (!sink) {
        GK_REPORT(2004);
        return 2004;
    }
    // The status goes to the caller as it is, without a report from this level.
    return sink->PutString(QxStdString(", "));
}

// ===========================================================================
// Binary input and reader
// ===========================================================================

QxLowLevelBinaryInput::~QxLowLevelBinaryInput() {}

QxLowLevelBinaryFileInput::QxLowLevelBinaryFileInput() : handle(nullptr), atEnd(false) {}

QxLowLevelBinaryFileInput::~QxLowLevelBinaryFileInput()
{
    if (handle)
        std::fclose(handle);
}

long QxLowLevelBinaryFileInput::Open(QxStdString const& name)
{
    return my_OpenForReading(handle, atEnd, name);
}

long QxLowLevelBinaryFileInput::GetChar(unsigned char& b)
{
    int got = my_ReadByte(handle, atEnd);
    if (got != EOF)
        b = static_cast<unsigned char>(got);
    return 1000;
}

bool QxLowLevelBinaryFileInput::EndOfFile()
{
    return atEnd;
}

// Lets a character source serve the binary reader. The source is borrowed by reference and must
// outlive this object.
QxLowLevelBinaryConversionInput::QxLowLevelBinaryConversionInput(QxLowLevelAsciiInput& characters)
    : source(characters)
{
}

QxLowLevelBinaryConversionInput::~QxLowLevelBinaryConversionInput() {}

long QxLowLevelBinaryConversionInput::GetChar(unsigned char& b)
{
    char c = 0;
    QX_PASS_ON(source.GetChar(c));
    // Keeps the rule of the binary sources: at the end b is unchanged, the status is 1000, and
    // EndOfFile tells the rest.
    if (source.EndOfFile())
        return 1000;
    b = static_cast<unsigned char>(c);
    return 1000;
}

bool QxLowLevelBinaryConversionInput::EndOfFile()
{
    return source.EndOfFile();
}

// With flip false, bytes are taken in the order of the host.
QxLowLevelBinaryReader::QxLowLevelBinaryReader() : source(nullptr), ownsSource(false), flip(false) {}

QxLowLevelBinaryReader::~QxLowLevelBinaryReader()
{
    if (ownsSource)
        delete source;
}

long QxLowLevelBinaryReader::Open(QxStdString const& name)
{
    return my_OpenOwned<QxLowLevelBinaryFileInput>(source, ownsSource, name);
}

long QxLowLevelBinaryReader::AttachInput(QxLowLevelBinaryInput& input)
{
    return my_AttachBorrowed(source, ownsSource, input);
}

void QxLowLevelBinaryReader::NeedToFlip()
{
    // Stays in force for later values and for files opened afterwards; there is no way back to the
    // host's order.
    flip = true;
}

// Reads width bytes into bytes, in the host's order or reversed. A value is
// delivered whole or not at all: input that ends before the first byte gives
// 1001, input that ends inside the value 1007.
long QxLowLevelBinaryReader::ReadBytes(unsigned char* bytes, unsigned int width)
{
    if (!source) {
        GK_REPORT(1006);
        return 1006;
    }
    for (unsigned int k = 0; k < width; ++k) {
        unsigned char b = 0;
        QX_PASS_ON(source->GetChar(b));
        // The source answers 1000 at the end, so the end has to be asked for after each byte. Only
        // an end before the first byte gives 1001, which lets a caller tell a clean end of file
        // from a value cut short.
        if (source->EndOfFile()) {
            long code = (k == 0) ? 1001 : 1007;
            GK_REPORT(code);
            return code;
        }
        // With flip set and width 4, the byte read first lands at index 3 and the last at index 0.
        // The bytes 00 00 00 01 then give 1 on a little-endian host.
        bytes[flip ? width - 1 - k : k] = b;
    }
    return 1000;
}

long QxLowLevelBinaryReader::GetChar(unsigned char& b)
{
    // Read into a local, so the caller's variable keeps its value if the read fails; the other
    // readers below do likewise.
    unsigned char byte = 0;
    QX_PASS_ON(ReadBytes(&byte, 1));
    b = byte;
    return 1000;
}

long QxLowLevelBinaryReader::ReadChar(char& c)
{
    unsigned char byte = 0;
    QX_PASS_ON(ReadBytes(&byte, 1));
    c = static_cast<char>(byte);
    return 1000;
}

long QxLowLevelBinaryReader::ReadShortInt(short& value)
{
    static_assert(sizeof(short) == 2, "a short integer of the binary formats is 2 bytes");
    unsigned char bytes[2];
    QX_PASS_ON(ReadBytes(bytes, 2));
    // The bytes are copied and not read through a cast pointer, which alignment and aliasing rules
    // would forbid.
    std::memcpy(&value, bytes, 2);
    return 1000;
}

long QxLowLevelBinaryReader::ReadInt(int& value)
{
    static_assert(sizeof(int) == 4, "an integer of the binary formats is 4 bytes");
    unsigned char bytes[4];
    QX_PASS_ON(ReadBytes(bytes, 4));
    std::memcpy(&value, bytes, 4);
    return 1000;
}

long QxLowLevelBinaryReader::ReadDouble(double& value)
{
    static_assert(sizeof(double) == 8, "a double of the binary formats is 8 bytes");
    unsigned char bytes[8];
    QX_PASS_ON(ReadBytes(bytes, 8));
    std::memcpy(&value, bytes, 8);
    return 1000;
}

// ===========================================================================
// Length units
// ===========================================================================

bool IsMetric(QxUnits unit)
{
    // There is no default case, so a compiler can warn when a unit is added and not handled here.
    // A value outside the enumeration falls to qx_failure below, which must not return since no
    // result follows it.
    switch (unit) {
    case QX_MILLIMETERS:
    case QX_METERS:
    case QX_KILOMETERS:
    case QX_MICRONS:
    case QX_CENTIMETERS:
        return true;
    case QX_INCHES:
    case QX_FEET:
    case QX_MILES:
    case QX_MILS:
    case QX_MICROINCHES:
        return false;
    case QX_NO_UNITS:
        // Counted as one metre everywhere else, so written as metres.
        return true;
    }
    qx_failure("Unknown unit type", s_szSource, __LINE__);
}

double LengthInMeters(QxUnits unit)
{
    // The other imperial units are multiples of this one, so they agree with each other: a foot is
    // 0.3048 m and a mile 0.0254 * 12 * 5280 = 1609.344 m.
    double const inch = 0.0254;
    switch (unit) {
    case QX_INCHES:
        return inch;
    case QX_MILLIMETERS:
        return 0.001;
    case QX_FEET:
        return inch * 12.0;
    case QX_MILES:
        return inch * 12.0 * 5280.0;
    case QX_METERS:
        return 1.0;
    case QX_KILOMETERS:
        return 1000.0;
    case QX_MILS:
        return inch * 0.001;
    case QX_MICRONS:
        return 1e-6;
    case QX_CENTIMETERS:
        return 0.01;
    case QX_MICROINCHES:
        return inch * 1e-6;
    case QX_NO_UNITS:
        return 1.0;
    }
    qx_failure("Unknown unit type", s_szSource, __LINE__);
}

// Tells how many of the first unit make one of the second: inches and feet give 0.3048 / 0.0254 =
// 12. A length in the second unit times this factor is the same length in the first.
double ConversionFactor(QxUnits first, QxUnits second)
{
    // A missing unit leaves numbers unscaled. Without this test it would count as a metre, and a
    // conversion to millimetres would change the values.
    if (first == second || first == QX_NO_UNITS || second == QX_NO_UNITS)
        return 1.0;
    return LengthInMeters(second) / LengthInMeters(first);
}

// Looks for a plain unit equal to unit times scale, so that the scale can be dropped. It answers
// false and leaves result alone if there is none.
bool SimplifyUnits(QxUnits unit, double scale, QxUnits& result)
{
    // A scale of 1 keeps the unit itself, without a search that might settle on another entry of
    // the same length.
    if (std::fabs(scale - 1.0) < 1e-8) {
        result = unit;
        return true;
    }
    double target = LengthInMeters(unit) * scale;
    // One per cent of the wanted length. Millimetres with scale 25.4 give a target of 0.0254 and
    // an allowance of 0.000254, which the inch meets. For a scale of zero or below the allowance
    // is not positive, so no candidate fits.
    double allowance = target / 100.0;
    // Tries the unit codes 0 to 9 in order and takes the first match. The loop depends on the
    // numbering of QxUnits; a code above 9 would not be tried.
    for (int i = 0; i <= 9; ++i) {
        QxUnits candidate = static_cast<QxUnits>(i);
        if (allowance > std::fabs(target - LengthInMeters(candidate))) {
            result = candidate;
            return true;
        }
    }
    return false;
}

long UnitsName(QxUnits unit, QxStdString& unitName)
{
    // Stays in place for QX_NO_UNITS and for values outside the enumeration, which are no failure
    // here, unlike in IsMetric.
    char const* text = "no units specified";
    switch (unit) {
    case QX_INCHES:
        text = "inches";
        break;
    case QX_MILLIMETERS:
        text = "millimeters";
        break;
    case QX_FEET:
        text = "feet";
        break;
    case QX_MILES:
        text = "miles";
        break;
    case QX_METERS:
        text = "meters";
        break;
    case QX_KILOMETERS:
        text = "kilometers";
        break;
    case QX_MILS:
        text = "mils";
        break;
    case QX_MICRONS:
        text = "microns";
        break;
    case QX_CENTIMETERS:
        text = "centimeters";
        break;
    case QX_MICROINCHES:
        text = "microinches";
        break;
    case QX_NO_UNITS:
        break;
    }
    unitName = text;
    QX_PASS_ON(QxFOIsOkay(unitName));
    return 1000;
}

void TestUnits()
{
    // Both checks fix the direction of ConversionFactor: 12 inches and 30.48 centimetres to the
    // foot. With the arguments confused, the results would be about 0.083 and 0.033.
    qx_assert(std::fabs(ConversionFactor(QX_INCHES, QX_FEET) - 12.0) < 0.01, s_szSource, __LINE__);
    qx_assert(std::fabs(ConversionFactor(QX_CENTIMETERS, QX_FEET) - 30.48) < 0.01, s_szSource, __LINE__);
}

// ===========================================================================
// Entity identifiers
// ===========================================================================

QxAbstractIdentifier::~QxAbstractIdentifier() {}

// Identifiers that can be copied override this; the others refuse with 1001 and leave the pointer
// unchanged.
long QxAbstractIdentifier::MakeCopy(QxAbstractIdentifier*&) const
{
    GK_REPORT(1001);
    return 1001;
}

QxTranslatorCode QxAbstractIdentifier::GetConcreteType() const
{
    return QX_TRANSLATOR_NONE;
}

QxStdString QxAbstractIdentifier::GetName() const
{
    return QxStdString();
}

QxNoIdentifier::QxNoIdentifier() {}

QxNoIdentifier::~QxNoIdentifier() {}

// Accepts an owner and forgets it, as there is no number to attach it to.
long QxNoIdentifier::SetAsOwner(QxAbstractIdentifier const*)
{
    return 1000;
}

// The caller receives a new object and has to delete it. The pointer is written only if the
// allocation succeeded.
long QxNoIdentifier::MakeCopy(QxAbstractIdentifier*& copy) const
{
    QxNoIdentifier* made = new (std::nothrow) QxNoIdentifier;
    if (!made) {
        GK_REPORT(1002);
        return 1002;
    }
    copy = made;
    return 1000;
}

// The number is ignored here, and so is the name in the next overload; what comes back is another
// identifier without content.
long QxNoIdentifier::MakeSameTypeNewId(unsigned int, QxAbstractIdentifier*& id) const
{
    QX_PASS_ON(MakeCopy(id));
    return 1000;
}

long QxNoIdentifier::MakeSameTypeNewId(QxStdString const&, QxAbstractIdentifier*& id) const
{
    QX_PASS_ON(MakeCopy(id));
    return 1000;
}

QxTranslatorCode QxNoIdentifier::GetConcreteType() const
{
    return QX_TRANSLATOR_NONE;
}

QxStdString QxNoIdentifier::GetName() const
{
    return QxStdString("No name available");
}

long QxNoIdentifier::MakeSameType(QxAbstractIdentifier*& id) const
{
    QX_PASS_ON(MakeCopy(id));
    return 1000;
}

// Starts without owners. The list in owningDEs runs from the outermost owner to the direct one, an
// order that SetAsOwner builds and GetName relies on.
QxIdentifierNumbers::QxIdentifierNumbers(unsigned int number) : de(number), owningDEs() {}

QxIdentifierNumbers::QxIdentifierNumbers(unsigned int number, QxStdVector<unsigned int> const& owners)
    : de(number), owningDEs(owners)
{
}

QxIdentifierNumbers::QxIdentifierNumbers(QxIdentifierNumbers const& other)
    : QxAbstractIdentifier(other), de(other.de), owningDEs(other.owningDEs)
{
}

QxIdentifierNumbers::~QxIdentifierNumbers() {}

QxIdentifierNumbers& QxIdentifierNumbers::operator=(QxIdentifierNumbers const& other)
{
    de = other.de;
    owningDEs = other.owningDEs;
    return *this;
}

long QxIdentifierNumbers::IsOkay() const
{
    QX_PASS_ON(QxFOIsOkay(owningDEs));
    return 1000;
}

long QxIdentifierNumbers::SetAsOwner(QxAbstractIdentifier const* owner)
{
    if (!owner) {
        GK_REPORT(1006);
        return 1006;
    }
    QxIdentifierNumbers const* numbered = dynamic_cast<QxIdentifierNumbers const*>(owner);
    if (!numbered)
        return 1000; // an owner without a number adds nothing to the list

    QX_PASS_ON(QxFOIsOkay(owningDEs));
    QX_PASS_ON(QxFOIsOkay(numbered->owningDEs));
    // The owner's list is copied first: it may be this very list.
    QxStdVector<unsigned int> outer(numbered->owningDEs);
    QX_PASS_ON(QxFOIsOkay(outer));
    unsigned int ownerNumber = numbered->de;

    // First the owner's number goes to the front, then the owner's own list before it. An owner 5
    // with the list 1, 3 turns an empty list into 1, 3, 5, so the outermost number comes first.
    // Entries already present stay behind these.
    owningDEs.insert(owningDEs.begin(), ownerNumber);
    QX_PASS_ON(QxFOIsOkay(owningDEs));
    owningDEs.insert(owningDEs.begin(), outer.begin(), outer.end());
    QX_PASS_ON(QxFOIsOkay(owningDEs));
    return 1000;
}

long QxIdentifierNumbers::MakeCopy(QxAbstractIdentifier*& copy) const
{
    QxAbstractIdentifier* made = nullptr;
    // MakeSameType lets the concrete class create the object, so the copy has the same type as the
    // original and not just this base.
    QX_PASS_ON(MakeSameType(made));
    QxIdentifierNumbers* numbered = dynamic_cast<QxIdentifierNumbers*>(made);
    if (!numbered) {
        // The object made is still owned here, as the caller's pointer has not been set; each
        // failing way out has to delete it.
        delete made;
        GK_REPORT(1001);
        return 1001;
    }
    *numbered = *this;
    long status = QxFOIsOkay(*numbered);
    if (status != 1000) {
        delete made;
        GK_REPORT(status);
        return status;
    }
    copy = made;
    return 1000;
}

long QxIdentifierNumbers::MakeSameTypeNewId(unsigned int number, QxAbstractIdentifier*& id) const
{
    QxAbstractIdentifier* made = nullptr;
    QX_PASS_ON(MakeSameType(made));
    QxIdentifierNumbers* numbered = dynamic_cast<QxIdentifierNumbers*>(made);
    if (!numbered) {
        delete made;
        GK_REPORT(1001);
        return 1001;
    }
    // Sets the number alone. The owners of this identifier are not carried over, unlike in
    // MakeCopy.
    numbered->de = number;
    id = made;
    return 1000;
}

// A numbered identifier cannot be made from a name, so the call is refused with 1001.
long QxIdentifierNumbers::MakeSameTypeNewId(QxStdString const&, QxAbstractIdentifier*&) const
{
    GK_REPORT(1001);
    return 1001;
}

// Gives the number followed by its owners in brackets, the direct owner first. Number 7 with the
// owner list 1, 3, 5 reads "7 (5 3 1)". If the list is empty or unusable, the number stands alone.
QxStdString QxIdentifierNumbers::GetName() const
{
    char number[16];
    std::snprintf(number, sizeof number, "%d", static_cast<int>(de));
    QxStdString name(number);
    if (QxFOIsOkay(owningDEs) != 1000 || owningDEs.size() == 0)
        return name;
    name += " (";
    // Counts down with the test before the decrement, since an unsigned index cannot go below
    // zero. No blank follows the last owner, which is the one at index 0.
    for (std::uint32_t i = owningDEs.size(); i-- > 0;) {
        std::snprintf(number, sizeof number, "%d", static_cast<int>(owningDEs[i]));
        name += number;
        if (i != 0)
            name += ' ';
    }
    name += ')';
    return name;
}

long MakeSameTypeNewId(QxAbstractIdentifier const* holder, unsigned int number, QxAbstractIdentifier*& id)
{
    // The member function cannot be called through a null pointer; these two free functions turn
    // that case into 1006.
    if (!holder) {
        GK_REPORT(1006);
        return 1006;
    }
    return holder->MakeSameTypeNewId(number, id);
}

long MakeSameTypeNewId(QxAbstractIdentifier const* holder, QxStdString const& name, QxAbstractIdentifier*& id)
{
    if (!holder) {
        GK_REPORT(1006);
        return 1006;
    }
    return holder->MakeSameTypeNewId(name, id);
}

// ===========================================================================
// Message logging
// ===========================================================================

namespace {

// The line prefix of a severity, or null for a value that is none.
char const* my_SeverityPrefix(QxMessageSeverityClass level)
{
    // The switch works on the number, so that a value outside the enumeration reaches the default
    // and gives null; Send treats that as a failure.
    switch (static_cast<int>(level)) {
    case 0:
    case 2:
    case 3:
    case 7:
        return "Info:    ";
    case 1:
        return "Info:      ";
    case 4:
        return "Warning: ";
    case 5:
        return "Error:   ";
    case 6:
        return "Reason:      ";
    default:
        return nullptr;
    }
}

// The kind word after "Working on " and "Created ", or null for no kind.
char const* my_KindWord(QxMessageEntityType kind)
{
    // Indexed by the value of the entity kind, so the order must follow QxMessageEntityType. The
    // words end in a blank because a name may follow; entry 0 is empty, which leaves just "Working
    // on " and the name.
    static char const* const s_aWords[9] = {"",         "point ",           "coordinate system ",
                                            "annotation ", "curve ",        "surface ",
                                            "trimmed surface ", "BRep ",    "mesh "};
    int k = static_cast<int>(kind);
    return (k >= 0 && k <= 8) ? s_aWords[k] : nullptr;
}

// The kind word after "Unable to create", or null for no kind.
char const* my_NotCreatedWord(QxMessageEntityType kind)
{
    // A table of its own, as here the blank stands in front: the text before it, "Unable to
    // create", ends without one. The order is the same as in my_KindWord.
    static char const* const s_aWords[9] = {"",         " point",           " coordinate system ",
                                            " annotation ", " curve",       " surface",
                                            " trimmed surface", " BRep",    " mesh "};
    int k = static_cast<int>(kind);
    return (k >= 0 && k <= 8) ? s_aWords[k] : nullptr;
}

} // namespace

QxAbstractMessageLogger::~QxAbstractMessageLogger() {}

// The base logger drops messages and reports success; derived loggers override this, and the other
// sending functions come back to it.
long QxAbstractMessageLogger::Send(QxMessageSeverityClass, QxStdString const&)
{
    return 1000;
}

long QxAbstractMessageLogger::Send(QxMessageSeverityClass level, char const* message)
{
    // A logger may read what it is given without checking it first.
    QxStdString text(message);
    QX_PASS_ON(QxFOIsOkay(text));
    QX_PASS_ON(Send(level, text));
    return 1000;
}

// Sends the message with a colon added and then the text for the code as a second message of
// reason severity. If no text is found for the code, the message goes out alone and without the
// colon.
long QxAbstractMessageLogger::SendWithReason(QxMessageSeverityClass level, QxStdString const& message, long code)
{
    QxStdString m(message);
    QxStdString reason = LookupReason(code);
    QX_PASS_ON(QxFOIsOkay(reason));
    if (reason.size() != 0) {
        m += ':';
        QX_PASS_ON(QxFOIsOkay(m));
        QX_PASS_ON(Send(level, m));
        QX_PASS_ON(Send(QX_MESSAGE_REASON, reason));
    } else {
        QX_PASS_ON(QxFOIsOkay(m));
        QX_PASS_ON(Send(level, m));
    }
    return 1000;
}

long QxAbstractMessageLogger::SendWithReason(QxMessageSeverityClass level, char const* message, long code)
{
    QxStdString text(message);
    QX_PASS_ON(QxFOIsOkay(text));
    QX_PASS_ON(SendWithReason(level, text, code));
    return 1000;
}

void QxAbstractMessageLogger::SendBeginEntity(QxMessageEntityType, QxAbstractIdentifier const&) {}

long QxAbstractMessageLogger::SendEntityCreated()
{
    return 1000;
}

long QxAbstractMessageLogger::SendEntityNotCreated(long)
{
    return 1000;
}

void QxAbstractMessageLogger::SendEndEntity() {}

QxStdString QxAbstractMessageLogger::LookupReason(long code)
{
    return QxStdString(QxLookupErrorMessage(code));
}

QxMessageLogger::QxMessageLogger(char const* fileName, bool append)
    : sink(nullptr), depth(0), currentKind(QX_ENTITY_NONE)
{
    // A log that cannot be opened does not stop the construction. The logger then has no sink,
    // skips the opening line, and Send answers 2004.
    QxStdAutoPtr<QxLowLevelAsciiFileOutput> file(new (std::nothrow) QxLowLevelAsciiFileOutput);
    if (file.get() && file->Open(QxStdString(fileName), append) == 1000)
        sink.reset(file.release());
    LogStartOfLogging();
}

// The stream is not taken over and must outlive the logger. A null pointer gives a logger without
// a sink.
QxMessageLogger::QxMessageLogger(std::ostream* outStream) : sink(nullptr), depth(0), currentKind(QX_ENTITY_NONE)
{
    if (outStream)
        sink.reset(new (std::nothrow) QxLowLevelAsciiStreamOutput(*outStream));
    LogStartOfLogging();
}

QxMessageLogger::~QxMessageLogger() {}

void QxMessageLogger::LogStartOfLogging()
{
    if (!sink.get())
        return;
    std::time_t now = std::time(nullptr);
    // ctime_r needs room for at least 26 characters.
    char stamp[64];
    QxStdString text("Started logging messages at ");
    if (ctime_r(&now, stamp))
        text += stamp; // ends with its own line feed
    else
        text += '\n';
    if (QxFOIsOkay(text) == 1000)
        sink->PutString(text);
}

// Writes one line: prefix, four blanks for each open entity, message, line feed. A warning at
// depth 2 gives "Warning: ", eight blanks and the text. The parts are written one by one, so a
// failure between them leaves the line incomplete.
long QxMessageLogger::Send(QxMessageSeverityClass level, QxStdString const& message)
{
    if (!sink.get()) {
        GK_REPORT(2004);
        return 2004;
    }
    QX_PASS_ON(QxFOIsOkay(message));
    char const* prefix = my_SeverityPrefix(level);
    if (!prefix)
        qx_failure("Unknown level level", s_szSource, __LINE__);

    QX_PASS_ON(sink->PutString(QxStdString(prefix)));
    if (depth) {
        QxStdString indent("    ");
        for (std::uint32_t i = 0; i < depth; ++i)
            QX_PASS_ON(sink->PutString(indent));
    }
    QX_PASS_ON(sink->PutString(message));
    QX_PASS_ON(sink->PutChar('\n'));
    // A headline also goes to the error stream, though only after the line has reached the log
    // without a failure.
    if (level == QX_MESSAGE_HEADLINE)
        std::cerr << message << std::endl;
    return 1000;
}

void QxMessageLogger::SendBeginEntity(QxMessageEntityType kind, QxAbstractIdentifier const& entityId)
{
    char const* word = my_KindWord(kind);
    if (!word)
        qx_failure("Unknown entity type", s_szSource, __LINE__);
    QxStdString m("Working on ");
    m += word;
    m += entityId.GetName();
    long status = QxFOIsOkay(m);
    if (status != 1000) {
        GK_REPORT(status);
        return;
    }
    // Sent before the depth grows, so that the "Working on" line stands at the outer level and the
    // messages of the entity are indented below it. The status is dropped, as this function has
    // none to return.
    Send(QX_MESSAGE_INFO, m);
    ++depth;
    // Holds one kind, not a stack. SendEndEntity does not bring the outer kind back, so the
    // created and not created messages speak of the entity begun last.
    currentKind = kind;
}

long QxMessageLogger::SendEntityCreated()
{
    char const* word = my_KindWord(currentKind);
    if (!word)
        qx_failure("Unknown entity type", s_szSource, __LINE__);
    QxStdString m("Created ");
    m += word;
    QX_PASS_ON(QxFOIsOkay(m));
    QX_PASS_ON(Send(QX_MESSAGE_INFO, m));
    return 1000;
}

long QxMessageLogger::SendEntityNotCreated(long code)
{
    char const* word = my_NotCreatedWord(currentKind);
    if (!word)
        qx_failure("Unknown entity type", s_szSource, __LINE__);
    QxStdString m("Unable to create");
    m += word;
    QX_PASS_ON(QxFOIsOkay(m));
    QX_PASS_ON(SendWithReason(QX_MESSAGE_ERROR, m, code));
    return 1000;
}

void QxMessageLogger::SendEndEntity()
{
    // An end without a begin that took effect leaves the indentation at the outer level.
    if (depth)
        --depth;
}

QxNullLogger::QxNullLogger() {}

QxNullLogger::~QxNullLogger() {}

// Drops the message. SendWithReason of the base class ends up here as well and so produces no
// output either.
long QxNullLogger::Send(QxMessageSeverityClass, QxStdString const&)
{
    return 1000;
}

void QxNullLogger::SendBeginEntity(QxMessageEntityType, QxAbstractIdentifier const&) {}

long QxNullLogger::SendEntityCreated()
{
    return 1000;
}

long QxNullLogger::SendEntityNotCreated(long)
{
    return 1000;
}

void QxNullLogger::SendEndEntity() {}

// Ties the begin and end messages to a scope, so the indentation is taken back on early returns
// too. The logger is held by reference and must outlive this object.
QxMessageEntityIdentifierWrapper::QxMessageEntityIdentifierWrapper(QxAbstractMessageLogger& logger,
                                                                   QxMessageEntityType kind,
                                                                   QxAbstractIdentifier const& entityId)
    : log(logger)
{
    log.SendBeginEntity(kind, entityId);
}

QxMessageEntityIdentifierWrapper::~QxMessageEntityIdentifierWrapper()
{
    log.SendEndEntity();
}

// Measures from construction with std::clock, that is processor time and not time on the wall. The
// destructor sends the report through the logger, which must still exist then.
QxTimeLogger::QxTimeLogger(QxAbstractMessageLogger& logger)
    : log(logger), start(static_cast<std::uint32_t>(std::clock())), label(nullptr)
{
}

// Keeps the pointer and not a copy, so the label text has to stay valid until the last report.
QxTimeLogger::QxTimeLogger(QxAbstractMessageLogger& logger, char const* text)
    : log(logger), start(static_cast<std::uint32_t>(std::clock())), label(text)
{
}

QxTimeLogger::~QxTimeLogger()
{
    // Runs even if Report was called before, so an explicit call gives an additional line and does
    // not replace this one.
    Report();
}

long QxTimeLogger::Report()
{
    std::uint32_t now = static_cast<std::uint32_t>(std::clock());
    // The unsigned difference stays right across one wrap of the 32-bit counter: start 4294967000
    // and now 704 give 1000 ticks, or 0.001 seconds. The divisor is the clock rate POSIX lays
    // down. Spans beyond about 4295 seconds start again from zero.
    double seconds = static_cast<double>(static_cast<std::uint32_t>(now - start)) / 1000000.0;
    // The text is built piece by piece, so a label of any length is kept whole.
    char number[64];
    QxDoubleToString(number, "%g", seconds);
    QxStdString text;
    if (label) {
        text = "Elapsed time ";
        text += label;
        text += ": ";
    } else {
        text = "Elapsed time: ";
    }
    text += number;
    QX_PASS_ON(QxFOIsOkay(text));
    QX_PASS_ON(log.Send(QX_MESSAGE_INFO, text));
    return 1000;
}

long ReportEntityCounts(QxAbstractMessageLogger& logger, std::uint32_t points, std::uint32_t curves,
                        std::uint32_t surfaces, std::uint32_t trimmedSurfaces, std::uint32_t breps,
                        std::uint32_t brepFaces)
{
    struct Line {
        char const* format;
        std::uint32_t count;
    };
    Line const lines[6] = {{"Found %d points in file", points},
                           {"Found %d curves in file", curves},
                           {"Found %d surfaces in file", surfaces},
                           {"Found %d trimmed surfaces in file", trimmedSurfaces},
                           {"Found %d B-reps in file", breps},
                           {"Found %d B-rep faces in file", brepFaces}};
    // Empty messages before and after set the block of counts apart from the rest of the log.
    QX_PASS_ON(logger.Send(QX_MESSAGE_SUMMARY, ""));
    // Kinds with a count of zero are listed too, so the block has the same lines for each file.
    for (Line const& line : lines) {
        char text[96];
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
        // The formats use %d, so the unsigned count has to be passed as an int.
        std::snprintf(text, sizeof text, line.format, static_cast<int>(line.count));
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
        QX_PASS_ON(logger.Send(QX_MESSAGE_SUMMARY, text));
    }
    QX_PASS_ON(logger.Send(QX_MESSAGE_INFO, ""));
    return 1000;
}

// ===========================================================================
// Progress tracking
// ===========================================================================

QxProgressTrackerInterface::~QxProgressTrackerInterface() {}

// Has to be overridden. The other calls fall back to it, so a tracker that implements this one
// function is complete.
long QxProgressTrackerInterface::Heartbeat()
{
    qx_failure("Pure virtual function QxProgressTrackerInterface::Heartbeat called", s_szSource, __LINE__);
}

long QxProgressTrackerInterface::StartCountdown(unsigned int)
{
    QX_PASS_ON(Heartbeat());
    return 1000;
}

long QxProgressTrackerInterface::Tick()
{
    QX_PASS_ON(Heartbeat());
    return 1000;
}

long QxProgressTrackerInterface::EndCountdown()
{
    QX_PASS_ON(Heartbeat());
    return 1000;
}

QxVerboseTracker::QxVerboseTracker(QxProgressTrackerInterface* passOnTo) : tracker(passOnTo) {}

QxVerboseTracker::~QxVerboseTracker() {}

long QxVerboseTracker::Heartbeat()
{
    // The line is printed before the tracker is looked at, so it appears even when the call then
    // fails with 1006. A missing tracker is an error here, while the countdown wrapper below takes
    // it as success.
    std::cout << "Heartbeat" << std::endl;
    if (!tracker) {
        GK_REPORT(1006);
        return 1006;
    }
    return tracker->Heartbeat();
}

long QxVerboseTracker::StartCountdown(unsigned int steps)
{
    // The count is formatted by the C library so that no stream locale can group its digits.
    char count[16];
    std::snprintf(count, sizeof count, "%u", steps);
    std::cout << "StartCountdown: " << count << std::endl;
    if (!tracker) {
        GK_REPORT(1006);
        return 1006;
    }
    return tracker->StartCountdown(steps);
}

long QxVerboseTracker::Tick()
{
    std::cout << "Tick" << std::endl;
    if (!tracker) {
        GK_REPORT(1006);
        return 1006;
    }
    return tracker->Tick();
}

long QxVerboseTracker::EndCountdown()
{
    std::cout << "EndCountdown" << std::endl;
    if (!tracker) {
        GK_REPORT(1006);
        return 1006;
    }
    return tracker->EndCountdown();
}

QxProgressTrackerCountdownWrapper::QxProgressTrackerCountdownWrapper(QxProgressTrackerInterface* host)
    : tracker(host), ended(false)
{
}

QxProgressTrackerCountdownWrapper::~QxProgressTrackerCountdownWrapper()
{
    // Ends the countdown if the owner of the wrapper left early. It does not ask whether
    // StartCountdown was called, so it also runs for a wrapper that was not used.
    if (tracker && !ended)
        tracker->EndCountdown();
}

long QxProgressTrackerCountdownWrapper::StartCountdown(unsigned int steps)
{
    // Without a tracker the calls succeed and do nothing, so callers need no test of their own.
    return tracker ? tracker->StartCountdown(steps) : 1000;
}

long QxProgressTrackerCountdownWrapper::Tick()
{
    return tracker ? tracker->Tick() : 1000;
}

long QxProgressTrackerCountdownWrapper::EndCountdown()
{
    // Set before the call, so a tracker that answers with an error is not asked a second time by
    // the destructor.
    ended = true;
    return tracker ? tracker->EndCountdown() : 1000;
}

// ===========================================================================
// File kinds, temporary files and persistent counters
// ===========================================================================

long QxGetExtensionLC(QxStdString const& name, QxStdString& extension)
{
    QX_PASS_ON(QxFOIsOkay(name));
    std::uint32_t length = name.size();
    std::uint32_t dot = length;
    // Searches backwards for the last dot, so "part.v2.IGS" gives ".igs"; the dot belongs to the
    // extension. The whole name is searched, directories included.
    for (std::uint32_t i = length; i-- > 0;) {
        if (name[i] == '.') {
            dot = i;
            break;
        }
    }
    // A name without a dot is refused with 1001 and extension keeps its former content.
    if (dot == length) {
        GK_REPORT(1001);
        return 1001;
    }
    extension = QxStdString(name, dot, 0xFFFFFFFFu);
    QX_PASS_ON(QxFOIsOkay(extension));
    // Only the letters A to Z are lowered, whatever locale the host runs under.
    std::uint32_t size = extension.size();
    for (std::uint32_t i = 0; i < size; ++i) {
        char& c = extension[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return 1000;
}

long QxDetermineFileType(QxStdString const& name, QxTranslatorCode& code)
{
    QX_PASS_ON(QxFOIsOkay(name));
    std::uint32_t length = name.size();
    // Accepts ".qxo" in lower case anywhere in the name, so "part.qxo.igs" is of this kind
    // although its extension says otherwise. Writing the bound as i + 4 <= length keeps names
    // shorter than four characters from wrapping the unsigned arithmetic.
    for (std::uint32_t i = 0; i + 4 <= length; ++i) {
        if (name[i] == '.' && name[i + 1] == 'q' && name[i + 2] == 'x' && name[i + 3] == 'o') {
            code = QX_TRANSLATOR_QXO;
            return 1000;
        }
    }
    QxStdString extension;
    QX_PASS_ON(QxGetExtensionLC(name, extension));

    struct Row {
        char const* extension;
        QxTranslatorCode code;
    };
    // The entries are in lower case with their dot, matching what QxGetExtensionLC delivers; an
    // entry with a capital letter would not be found.
    static Row const s_aRows[] = {
        {".igs", QX_TRANSLATOR_IGES},         {".iges", QX_TRANSLATOR_IGES},
        {".vda", QX_TRANSLATOR_VDAFS},        {".vds", QX_TRANSLATOR_VDAFS},
        {".vdafs", QX_TRANSLATOR_VDAFS},      {".stp", QX_TRANSLATOR_STEP},
        {".ste", QX_TRANSLATOR_STEP},         {".step", QX_TRANSLATOR_STEP},
        {".sat", QX_TRANSLATOR_SAT},          {".gk", QX_TRANSLATOR_KERNEL},
        {".gkb", QX_TRANSLATOR_KERNEL},       {".gkp", QX_TRANSLATOR_GKP},
        {".zof", QX_TRANSLATOR_ZOF},          {".3dm", QX_TRANSLATOR_3DM},
        {".dlv", QX_TRANSLATOR_CATIA4},       {".model", QX_TRANSLATOR_CATIA4},
        {".exp", QX_TRANSLATOR_CATIA4},       {".session", QX_TRANSLATOR_CATIA4},
        {".catpart", QX_TRANSLATOR_CATIA5},   {".catproduct", QX_TRANSLATOR_CATIA5},
        {".catdrawing", QX_TRANSLATOR_CATIA5}, {".x_t", QX_TRANSLATOR_PARASOLID},
        {".x_b", QX_TRANSLATOR_PARASOLID},    {".xmt_txt", QX_TRANSLATOR_PARASOLID},
        {".xmt_bin", QX_TRANSLATOR_PARASOLID}, {".p_t", QX_TRANSLATOR_PARASOLID},
        {".p_b", QX_TRANSLATOR_PARASOLID},    {".xmp_txt", QX_TRANSLATOR_PARASOLID},
        {".xmp_bin", QX_TRANSLATOR_PARASOLID}, {".prt", QX_TRANSLATOR_PRT},
        {".asm", QX_TRANSLATOR_PRT},          {".sldprt", QX_TRANSLATOR_SOLIDWORKS},
        {".sldasm", QX_TRANSLATOR_SOLIDWORKS}, {".qxo", QX_TRANSLATOR_QXO},
    };
    // An unknown extension is no failure: the answer is 1000 with this code. A name without a dot
    // has failed above and left code unchanged.
    code = QX_TRANSLATOR_NONE;
    for (Row const& row : s_aRows) {
        if (extension == row.extension) {
            code = row.code;
            break;
        }
    }
    return 1000;
}

long QxDetermineFileTypeMultiple(QxStdString const& name, QxStdVector<QxTranslatorCode>& codes)
{
    QX_PASS_ON(QxFOIsOkay(name));
    QxStdString extension;
    QX_PASS_ON(QxGetExtensionLC(name, extension));
    // Two translators share these extensions, so both are offered, in this order. For other names
    // nothing is added; entries already in the list stay.
    if (extension == ".prt" || extension == ".asm") {
        codes.push_back(QX_TRANSLATOR_PRT_FIRST);
        QX_PASS_ON(QxFOIsOkay(codes));
        codes.push_back(QX_TRANSLATOR_PRT_SECOND);
        QX_PASS_ON(QxFOIsOkay(codes));
    }
    return 1000;
}

QxDeleteFileDuringDestruction::QxDeleteFileDuringDestruction() : fileName() {}

QxDeleteFileDuringDestruction::~QxDeleteFileDuringDestruction()
{
    // An empty name means that no file was set. A name with a zero byte inside would make remove
    // act on a shorter name, so it is passed over.
    if (QxFOIsOkay(fileName) == 1000 && fileName.size() != 0 && my_UsableFileName(fileName))
        std::remove(fileName.c_str());
}

long QxDeleteFileDuringDestruction::SetFile(QxStdString const& name)
{
    QX_PASS_ON(QxFOIsOkay(name));
    // Replaces the name held before; the file of that former name is then no longer deleted.
    fileName = name;
    QX_PASS_ON(QxFOIsOkay(fileName));
    return 1000;
}

QxRandomTemporaryFilename::QxRandomTemporaryFilename() : remover() {}

QxRandomTemporaryFilename::~QxRandomTemporaryFilename() {}

long QxRandomTemporaryFilename::GetFilename(QxStdString& name)
{
    // The file is made here, under a name no other process can take between
    // the choice of the name and its use; the caller opens it again by name.
    char path[4096];
    int written = std::snprintf(path, sizeof path, "%s/qxXXXXXX", P_tmpdir);
    // snprintf answers the length the full path would have had. A path cut short would have lost
    // part of the X characters that mkstemp has to replace.
    if (written <= 0 || static_cast<std::size_t>(written) >= sizeof path) {
        GK_REPORT(2004);
        return 2004;
    }
    // Creates the file and writes the chosen name into path in one step.
    int descriptor = mkstemp(path);
    if (descriptor < 0) {
        GK_REPORT(2004);
        return 2004;
    }
    close(descriptor);

    QxStdString made(path);
    // The name is given to the remover before the caller sees it, so the file disappears together
    // with this object. If that fails nobody else would delete the file, so it is removed right
    // here.
    if (QxFOIsOkay(made) != 1000 || remover.SetFile(made) != 1000) {
        std::remove(path);
        GK_REPORT(1002);
        return 1002;
    }
    name = made;
    QX_PASS_ON(QxFOIsOkay(name));
    return 1000;
}

// The counter lives in a file between runs: Open reads it and the destructor writes it back.
// loaded is the link between the two, as nothing is written without a successful Open.
QxPersistentCounter::QxPersistentCounter() : fileName(), value(0), loaded(false) {}

QxPersistentCounter::~QxPersistentCounter()
{
    // A counter whose file could not be read leaves that file as it found it.
    if (!loaded)
        return;
    QxLowLevelAsciiWriter writer;
    // Opening empties the file. From here on a failure goes unnoticed, since a destructor has no
    // status to return.
    if (writer.Open(fileName) != 1000)
        return;
    char text[16];
    // The line feed is needed: ReadInt fails with 1001 if the input ends directly after the last
    // digit, so the next Open could not read the number.
    std::snprintf(text, sizeof text, "%d\n", static_cast<int>(value));
    writer.PutString(QxStdString(text));
}

long QxPersistentCounter::Open(QxStdString const& name)
{
    QX_PASS_ON(QxFOIsOkay(name));
    fileName = name;
    QX_PASS_ON(QxFOIsOkay(fileName));
    // Cleared before the file is examined, so that each failing way out of this function also
    // keeps the destructor from writing.
    loaded = false;

    std::FILE* probe = my_UsableFileName(fileName) ? std::fopen(fileName.c_str(), "r") : nullptr;
    if (!probe) {
        // errno is meaningful only if fopen was really called. An unusable name skipped that call,
        // so it is tested again here and does not pass for a file that is merely missing.
        if (errno != ENOENT || !my_UsableFileName(fileName)) {
            // The file may well exist; starting again at 1 would overwrite it.
            GK_REPORT(1001);
            return 1001;
        }
        // A missing file starts the count at 1. The file itself is created by the destructor.
        value = 1;
        loaded = true;
        return 1000;
    }
    std::fclose(probe);

    QxLowLevelAsciiReader reader(false);
    QX_PASS_ON(reader.Open(fileName));
    int read = 0;
    // If the content is no integer, loaded stays false and the file is left as it is.
    QX_PASS_ON(reader.ReadInt(read));
    value = read;
    loaded = true;
    return 1000;
}

// ===========================================================================
// Header information, layers and notes
// ===========================================================================

QxLayerInfo::QxLayerInfo() : layerName(), igesLevel(0) {}

QxLayerInfo::~QxLayerInfo() {}

long QxLayerInfo::SetName(QxStdString const& newName)
{
    QX_PASS_ON(QxFOIsOkay(newName));
    layerName = newName;
    QX_PASS_ON(QxFOIsOkay(layerName));
    return 1000;
}

void QxLayerInfo::SetIGESLevel(int level)
{
    igesLevel = level;
}

QxStdString const& QxLayerInfo::GetName() const
{
    return layerName;
}

int QxLayerInfo::GetIGESLevel() const
{
    return igesLevel;
}

long QxLayerInfo::MakeCopy(QxLayerInfo*& copy) const
{
    // The auto pointer frees the new layer if copying its name fails. On success release passes
    // the layer to the caller, who then has to delete it.
    QxStdAutoPtr<QxLayerInfo> made(new QxLayerInfo);
    if (!made.get()) {
        GK_REPORT(1002);
        return 1002;
    }
    QX_PASS_ON(made->SetName(layerName));
    made->SetIGESLevel(igesLevel);
    copy = made.release();
    return 1000;
}

QxGenericNote::~QxGenericNote() {}

QxHeaderInfo::QxHeaderInfo() {}

// Layers and notes handed to this object belong to it and are deleted here. A list in its error
// state is not walked, as its contents cannot be relied on.
QxHeaderInfo::~QxHeaderInfo()
{
    DeleteLayers();
    if (QxFOIsOkay(notes) == 1000) {
        std::uint32_t count = notes.size();
        for (std::uint32_t i = 0; i < count; ++i)
            delete notes[i];
    }
}

void QxHeaderInfo::DeleteLayers()
{
    if (QxFOIsOkay(layers) != 1000)
        return;
    for (QxStdPair<long, QxLayerInfo*>* entry = layers.begin(); entry != layers.end(); ++entry) {
        delete entry->second;
        // The entries live on until clear; setting them to null keeps the map from holding
        // pointers to deleted layers in between.
        entry->second = nullptr;
    }
    layers.clear();
}

long QxHeaderInfo::SetGlobalTolerance(double tolerance)
{
    QX_PASS_ON(globalTolerance.Set(tolerance));
    return 1000;
}

bool QxHeaderInfo::IsGlobalTolerancePresent() const
{
    return globalTolerance.IsDataPresent();
}

double QxHeaderInfo::GetGlobalTolerance() const
{
    // Ask IsGlobalTolerancePresent first: unlike GetGlobalUnits, this supplies no default of its
    // own.
    return globalTolerance.Get();
}

long QxHeaderInfo::SetGlobalUnits(QxUnits unit, double scale)
{
    // Unit and scale are kept as one pair, so they are present or absent together.
    QX_PASS_ON(globalUnits.Set(QxStdPair<QxUnits, double>(unit, scale)));
    return 1000;
}

bool QxHeaderInfo::IsGlobalUnitsPresent() const
{
    return globalUnits.IsDataPresent();
}

void QxHeaderInfo::GetGlobalUnits(QxUnits& unit, double& scale) const
{
    // Gives no units at scale 1 if nothing was set; ConversionFactor then leaves lengths
    // unchanged.
    if (!globalUnits.IsDataPresent()) {
        unit = QX_NO_UNITS;
        scale = 1.0;
        return;
    }
    unit = globalUnits.Get().first;
    scale = globalUnits.Get().second;
}

long QxHeaderInfo::SetProductName(QxStdString const& text)
{
    QX_PASS_ON(productName.Set(text));
    return 1000;
}

long QxHeaderInfo::SetSoftwareName(QxStdString const& text)
{
    QX_PASS_ON(softwareName.Set(text));
    return 1000;
}

long QxHeaderInfo::SetPreprocessorName(QxStdString const& text)
{
    QX_PASS_ON(preprocessorName.Set(text));
    return 1000;
}

long QxHeaderInfo::SetAuthor(QxStdString const& text)
{
    QX_PASS_ON(authorName.Set(text));
    return 1000;
}

long QxHeaderInfo::SetOrganization(QxStdString const& text)
{
    QX_PASS_ON(organizationName.Set(text));
    return 1000;
}

bool QxHeaderInfo::IsProductNamePresent() const
{
    return productName.IsDataPresent();
}

bool QxHeaderInfo::IsSoftwareNamePresent() const
{
    return softwareName.IsDataPresent();
}

bool QxHeaderInfo::IsPreprocessorNamePresent() const
{
    return preprocessorName.IsDataPresent();
}

bool QxHeaderInfo::IsAuthorPresent() const
{
    return authorName.IsDataPresent();
}

bool QxHeaderInfo::IsOrganizationPresent() const
{
    return organizationName.IsDataPresent();
}

QxStdString const& QxHeaderInfo::GetProductName() const
{
    // Valid only while the matching presence test is true, as for the other four texts below; the
    // reference points into this object.
    return productName.Get();
}

QxStdString const& QxHeaderInfo::GetSoftwareName() const
{
    return softwareName.Get();
}

QxStdString const& QxHeaderInfo::GetPreprocessorName() const
{
    return preprocessorName.Get();
}

QxStdString const& QxHeaderInfo::GetAuthor() const
{
    return authorName.Get();
}

QxStdString const& QxHeaderInfo::GetOrganization() const
{
    return organizationName.Get();
}

// From a successful call on the note belongs to the header. After a failure the caller still has
// to delete it, as CopyFrom does.
long QxHeaderInfo::AddNote(QxGenericNote* note)
{
    notes.push_back(note);
    QX_PASS_ON(QxFOIsOkay(notes));
    return 1000;
}

long QxHeaderInfo::AddLayer(long number, QxLayerInfo* layer)
{
    QX_PASS_ON(QxFOIsOkay(layers));
    QxStdPair<long, QxLayerInfo*>* entry = layers.find(number);
    // Deletes the former layer of that number, but not if the same object is handed in again, as
    // it would then be stored after its deletion.
    if (entry != layers.end() && entry->second && entry->second != layer) {
        delete entry->second;
        entry->second = nullptr;
    }
    // Adds the number or replaces its entry; from here on the layer is deleted with the header.
    // CopyFrom deletes its copy itself when this call reports a failure.
    layers[number] = layer;
    QX_PASS_ON(QxFOIsOkay(layers));
    return 1000;
}

QxLayerInfo* QxHeaderInfo::GetLayer(long number) const
{
    if (QxFOIsOkay(layers) != 1000)
        return nullptr;
    QxStdPair<long, QxLayerInfo*> const* entry = layers.find(number);
    // The layer remains the property of the header and must not be deleted by the caller. Null
    // stands for an unknown number, an unusable map or a null entry.
    return entry != layers.end() ? entry->second : nullptr;
}

long QxHeaderInfo::CopyFrom(QxHeaderInfo const& other)
{
    // Copying an object onto itself would double its notes and delete its layers before they could
    // be copied.
    if (&other == this)
        return 1000;

    globalTolerance = other.globalTolerance;
    globalUnits = other.globalUnits;

    // The two arrays list the texts in the same order, so equal indices name the same text. A text
    // added to the class needs an entry in both and a larger loop bound.
    QxOptional<QxStdString>* const texts[5] = {&productName, &softwareName, &preprocessorName, &authorName,
                                               &organizationName};
    QxOptional<QxStdString> const* const others[5] = {&other.productName, &other.softwareName,
                                                      &other.preprocessorName, &other.authorName,
                                                      &other.organizationName};
    for (int i = 0; i < 5; ++i) {
        *texts[i] = *others[i];
        QX_PASS_ON(QxFOIsOkay(*texts[i]));
    }

    QX_PASS_ON(QxFOIsOkay(other.notes));
    std::uint32_t noteCount = other.notes.size();
    for (std::uint32_t i = 0; i < noteCount; ++i) {
        QxGenericNote const* note = other.notes[i];
        if (!note)
            continue;
        QxGenericNote* copy = nullptr;
        QX_PASS_ON(note->MakeCopy(copy));
        if (!copy)
            continue;
        // Notes are added to those already here, while the layers further down replace the present
        // ones. Notes and layers are copied one object at a time, so the two headers share none of
        // them.
        notes.push_back(copy);
        long status = QxFOIsOkay(notes);
        if (status != 1000) {
            delete copy;
            GK_REPORT(status);
            return status;
        }
    }

    DeleteLayers();
    // DeleteLayers gives up silently on a map in its error state; this check turns that case into
    // a status before new layers are added.
    QX_PASS_ON(QxFOIsOkay(layers));

    QX_PASS_ON(QxFOIsOkay(other.layers));
    for (QxStdPair<long, QxLayerInfo*> const* entry = other.layers.begin(); entry != other.layers.end(); ++entry) {
        if (!entry->second)
            continue;
        QxLayerInfo* copy = nullptr;
        QX_PASS_ON(entry->second->MakeCopy(copy));
        long status = AddLayer(entry->first, copy);
        if (status != 1000) {
            // The copy was not taken over by AddLayer, so it has to be deleted here. What was
            // copied before the failure stays in this header.
            delete copy;
            GK_REPORT(status);
            return status;
        }
    }
    return 1000;
}

// ===========================================================================
// Import and export options records
// ===========================================================================

QxImportOptions::QxImportOptions() {}

QxImportOptions::~QxImportOptions() {}

QxExportOptions::QxExportOptions() {}

// ===========================================================================
// Fixed-width fields and colour numbers
// ===========================================================================

namespace {

// The lenient value of a terminated text, clipped to the range of int.
int my_LenientValue(char const* text)
{
    if (!text)
        return 0;
    // Skips to the first digit or minus sign, so "A12B" gives 12; the text after the number is
    // ignored as well. A plus sign is skipped like any other character, and a text without a
    // number gives 0.
    while (*text && !my_IsDigit(*text) && *text != '-')
        ++text;
    if (!*text)
        return 0;
    errno = 0;
    long long value = std::strtoll(text, nullptr, 10);
    // strtoll itself stops at the limits of long long, so even a number of fifty digits arrives
    // here as a value that is clipped to the nearer end of int.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// True when the terminated text's number lies within the range of int.
bool my_InIntRange(char const* text)
{
    // Skips exactly as my_LenientValue does, so that both judge the same number. A text without
    // one counts as in range, its value being 0.
    while (*text && !my_IsDigit(*text) && *text != '-')
        ++text;
    if (!*text)
        return true;
    errno = 0;
    long long value = std::strtoll(text, nullptr, 10);
    return errno != ERANGE && value >= INT_MIN && value <= INT_MAX;
}

} // namespace

int FixedStringToInt(char const* field)
{
    return my_LenientValue(field);
}

int FixedStringToInt(QxStdString const& field)
{
    if (QxFOIsOkay(field) != 1000)
        return 0;
    return my_LenientValue(field.c_str());
}

// The strict variant: the field must have exactly the given width and consist of blanks, an
// optional minus sign and digits up to its end. "  -12" at width 5 gives -12, while "12   " is
// refused. A field of blanks is accepted as 0. value is written only when the answer is true.
bool FixedStringToInt(QxStdString const& field, unsigned int width, int& value)
{
    if (QxFOIsOkay(field) != 1000)
        return false;
    std::uint32_t length = field.size();
    if (length != width)
        return false;
    std::uint32_t i = 0;
    while (i < length && field[i] == ' ')
        ++i;
    if (i < length && field[i] == '-')
        ++i;
    while (i < length && my_IsDigit(field[i]))
        ++i;
    if (i != length)
        return false;
    // A number beyond the range of int is not a value of the field.
    if (!my_InIntRange(field.c_str()))
        return false;
    value = my_LenientValue(field.c_str());
    return true;
}

// Reads a number from the given columns of a line, with start counted from 0. Unlike the strict
// conversion it has no way to signal a bad field: blanks and unusable lines give 0, and numbers
// beyond int are clipped.
int FieldToInt(QxStdString const& line, unsigned int start, unsigned int columns)
{
    // Keeps the field and its closing zero within the 16 characters below.
    qx_assert(columns < 15, s_szSource, __LINE__);
    if (QxFOIsOkay(line) != 1000)
        return 0;
    char field[16];
    std::uint32_t length = line.size();
    char const* chars = line.c_str();
    unsigned int n = 0;
    // Columns past the end of the line count as blank.
    for (; n < columns && n < sizeof field - 1 && static_cast<std::uint64_t>(start) + n < length; ++n)
        field[n] = chars[start + n];
    field[n] = 0;
    // Most fields are blanks, then an optional minus sign and digits up to the
    // end: their value is taken here as the lenient conversion would take it.
    unsigned int i = 0;
    while (i < n && field[i] == ' ')
        ++i;
    // A field of blanks, or one that lies wholly beyond the end of the line, is 0.
    if (i == n)
        return 0;
    bool negative = field[i] == '-';
    if (negative)
        ++i;
    if (i < n) {
        long long magnitude = 0;
        unsigned int j = i;
        // At most 14 digits get here, so the sum cannot overflow a long long, though it may exceed
        // int and is clipped below. For "  -42" the scan starts at index 3 and the magnitude is
        // 42.
        for (; j < n && my_IsDigit(field[j]); ++j)
            magnitude = magnitude * 10 + (field[j] - '0');
        if (j == n) {
            long long value = negative ? -magnitude : magnitude;
            if (value > INT_MAX)
                return INT_MAX;
            if (value < INT_MIN)
                return INT_MIN;
            return static_cast<int>(value);
        }
    }
    // Reached when something other than digits follows: "12  " gives 12 and "1.5" gives 1.
    return my_LenientValue(field);
}

// Writes the number right-justified, filled up in front with zeros or blanks: 7 at width 4 gives
// "0007" or "   7". A number wider than the field fails the assertion and is not cut.
QxStdString IntToFixedString(int value, unsigned int width, bool zeros)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%i", value);
    QxStdString number(digits);
    long status = QxFOIsOkay(number);
    if (status != 1000) {
        GK_REPORT(status);
        return number;
    }
    std::uint32_t length = number.size();
    if (length == width)
        return number;
    qx_assert(width >= length, s_szSource, __LINE__);
    QxStdString filled(width - length, zeros ? '0' : ' ');
    filled += number;
    return filled;
}

QxStdString PadString(QxStdString const& field, unsigned int width)
{
    long status = QxFOIsOkay(field);
    if (status != 1000) {
        GK_REPORT(status);
        return field;
    }
    std::uint32_t length = field.size();
    // The text must fit, and this also keeps the unsigned difference below from wrapping. Callers
    // whose text may be too long use PadTruncateString.
    qx_assert(width >= length, s_szSource, __LINE__);
    if (length == width)
        return field;
    QxStdString padded(field);
    // Blanks go behind the text: "ab" at width 5 becomes "ab" and three blanks.
    padded += QxStdString(width - length, ' ');
    return padded;
}

QxStdString PadString(char const* field, unsigned int width)
{
    QxStdString text(field);
    if (QxFOIsOkay(text) != 1000)
        return text;
    std::uint32_t length = text.size();
    qx_assert(width >= length, s_szSource, __LINE__);
    if (length == width)
        return text;
    text += QxStdString(width - length, ' ');
    return text;
}

QxStdString PadStringRightJustified(QxStdString const& field, unsigned int width)
{
    long status = QxFOIsOkay(field);
    if (status != 1000) {
        GK_REPORT(status);
        return field;
    }
    std::uint32_t length = field.size();
    qx_assert(width >= length, s_szSource, __LINE__);
    if (length == width)
        return field;
    // The blanks come first here, so the text ends in the last column of the field.
    QxStdString padded(width - length, ' ');
    padded += field;
    return padded;
}

QxStdString PadTruncateString(QxStdString const& field, unsigned int width)
{
    long status = QxFOIsOkay(field);
    if (status != 1000) {
        GK_REPORT(status);
        return field;
    }
    std::uint32_t length = field.size();
    if (length == width)
        return field;
    // A text that is too long loses its end: "abcdef" at width 4 gives "abcd". This is what sets
    // the function apart from PadString, which insists on a fit.
    if (length > width)
        return QxStdString(field, 0u, width);
    QxStdString padded(field);
    padded += QxStdString(width - length, ' ');
    return padded;
}

namespace {

// The palette as percentages of full intensity per channel; each entry is a
// 6-bit level k stored as 100·k/63 to 15 significant digits.
static const double int_color_red[256] = {
    0, 100, 100, 0, 0, 0, 100, 100,
    33.3333333333333, 66.6666666666667, 100, 100, 80.9523809523809, 80.9523809523809, 60.3174603174603, 60.3174603174603,
    39.6825396825397, 39.6825396825397, 20.6349206349206, 20.6349206349206, 100, 100, 80.9523809523809, 80.9523809523809,
    60.3174603174603, 60.3174603174603, 39.6825396825397, 39.6825396825397, 20.6349206349206, 20.6349206349206, 100, 100,
    80.9523809523809, 80.9523809523809, 60.3174603174603, 60.3174603174603, 39.6825396825397, 39.6825396825397, 20.6349206349206, 20.6349206349206,
    100, 100, 80.9523809523809, 80.9523809523809, 60.3174603174603, 60.3174603174603, 39.6825396825397, 39.6825396825397,
    20.6349206349206, 20.6349206349206, 100, 100, 80.9523809523809, 80.9523809523809, 60.3174603174603, 60.3174603174603,
    39.6825396825397, 39.6825396825397, 20.6349206349206, 20.6349206349206, 74.6031746031746, 87.3015873015873, 60.3174603174603, 71.4285714285714,
    46.031746031746, 52.3809523809524, 30.1587301587302, 34.9206349206349, 15.8730158730159, 17.4603174603175, 50.7936507936508, 74.6031746031746,
    41.2698412698413, 60.3174603174603, 30.1587301587302, 46.031746031746, 20.6349206349206, 30.1587301587302, 11.1111111111111, 15.8730158730159,
    25.3968253968254, 61.9047619047619, 20.6349206349206, 50.7936507936508, 15.8730158730159, 38.0952380952381, 9.52380952380952, 25.3968253968254,
    4.76190476190476, 12.6984126984127, 0, 50.7936507936508, 0, 41.2698412698413, 0, 30.1587301587302,
    0, 20.6349206349206, 0, 11.1111111111111, 0, 50.7936507936508, 0, 41.2698412698413,
    0, 30.1587301587302, 0, 20.6349206349206, 0, 11.1111111111111, 0, 50.7936507936508,
    0, 41.2698412698413, 0, 30.1587301587302, 0, 20.6349206349206, 0, 11.1111111111111,
    0, 50.7936507936508, 0, 41.2698412698413, 0, 30.1587301587302, 0, 20.6349206349206,
    0, 11.1111111111111, 0, 50.7936507936508, 0, 41.2698412698413, 0, 30.1587301587302,
    0, 20.6349206349206, 0, 11.1111111111111, 0, 50.7936507936508, 0, 41.2698412698413,
    0, 30.1587301587302, 0, 20.6349206349206, 0, 11.1111111111111, 0, 50.7936507936508,
    0, 41.2698412698413, 0, 30.1587301587302, 0, 20.6349206349206, 0, 11.1111111111111,
    0, 50.7936507936508, 0, 41.2698412698413, 0, 30.1587301587302, 0, 20.6349206349206,
    0, 11.1111111111111, 0, 50.7936507936508, 0, 41.2698412698413, 0, 30.1587301587302,
    0, 20.6349206349206, 0, 11.1111111111111, 25.3968253968254, 61.9047619047619, 20.6349206349206, 50.7936507936508,
    15.8730158730159, 38.0952380952381, 9.52380952380952, 25.3968253968254, 4.76190476190476, 12.6984126984127, 50.7936507936508, 74.6031746031746,
    41.2698412698413, 60.3174603174603, 30.1587301587302, 46.031746031746, 20.6349206349206, 30.1587301587302, 11.1111111111111, 15.8730158730159,
    74.6031746031746, 87.3015873015873, 60.3174603174603, 71.4285714285714, 46.031746031746, 52.3809523809524, 30.1587301587302, 34.9206349206349,
    15.8730158730159, 17.4603174603175, 100, 100, 80.9523809523809, 80.9523809523809, 60.3174603174603, 60.3174603174603,
    39.6825396825397, 39.6825396825397, 20.6349206349206, 20.6349206349206, 100, 100, 80.9523809523809, 80.9523809523809,
    60.3174603174603, 60.3174603174603, 39.6825396825397, 39.6825396825397, 20.6349206349206, 20.6349206349206, 100, 100,
    80.9523809523809, 80.9523809523809, 60.3174603174603, 60.3174603174603, 39.6825396825397, 39.6825396825397, 20.6349206349206, 20.6349206349206,
    100, 100, 80.9523809523809, 80.9523809523809, 60.3174603174603, 60.3174603174603, 39.6825396825397, 39.6825396825397,
    20.6349206349206, 20.6349206349206, 28.5714285714286, 42.8571428571429, 57.1428571428571, 71.4285714285714, 85.7142857142857, 100,
};

// Indexed by the same colour number as the red table, and so is the blue one below. A colour is
// the three entries at one index, so an entry that is moved or inserted in one table must be
// treated alike in all three.
static const double int_color_green[256] = {
    0, 0, 100, 100, 100, 0, 0, 100,
    33.3333333333333, 66.6666666666667, 0, 50.7936507936508, 0, 41.2698412698413, 0, 30.1587301587302,
    0, 20.6349206349206, 0, 11.1111111111111, 25.3968253968254, 61.9047619047619, 20.6349206349206, 50.7936507936508,
    15.8730158730159, 38.0952380952381, 9.52380952380952, 25.3968253968254, 4.76190476190476, 12.6984126984127, 50.7936507936508, 74.6031746031746,
    41.2698412698413, 60.3174603174603, 30.1587301587302, 46.031746031746, 20.6349206349206, 30.1587301587302, 11.1111111111111, 15.8730158730159,
    74.6031746031746, 87.3015873015873, 60.3174603174603, 71.4285714285714, 46.031746031746, 52.3809523809524, 30.1587301587302, 34.9206349206349,
    15.8730158730159, 17.4603174603175, 100, 100, 80.9523809523809, 80.9523809523809, 60.3174603174603, 60.3174603174603,
    39.6825396825397, 39.6825396825397, 20.6349206349206, 20.6349206349206, 100, 100, 80.9523809523809, 80.9523809523809,
    60.3174603174603, 60.3174603174603, 39.6825396825397, 39.6825396825397, 20.6349206349206, 20.6349206349206, 100, 100,
    80.9523809523809, 80.9523809523809, 60.3174603174603, 60.3174603174603, 39.6825396825397, 39.6825396825397, 20.6349206349206, 20.6349206349206,
    100, 100, 80.9523809523809, 80.9523809523809, 60.3174603174603, 60.3174603174603, 39.6825396825397, 39.6825396825397,
    20.6349206349206, 20.6349206349206, 100, 100, 80.9523809523809, 80.9523809523809, 60.3174603174603, 60.3174603174603,
    39.6825396825397, 39.6825396825397, 20.6349206349206, 20.6349206349206, 100, 100, 80.9523809523809, 80.9523809523809,
    60.3174603174603, 60.3174603174603, 39.6825396825397, 39.6825396825397, 20.6349206349206, 20.6349206349206, 100, 100,
    80.9523809523809, 80.9523809523809, 60.3174603174603, 60.3174603174603, 39.6825396825397, 39.6825396825397, 20.6349206349206, 20.6349206349206,
    100, 100, 80.9523809523809, 80.9523809523809, 60.3174603174603, 60.3174603174603, 39.6825396825397, 39.6825396825397,
    20.6349206349206, 20.6349206349206, 100, 100, 80.9523809523809, 80.9523809523809, 60.3174603174603, 60.3174603174603,
    39.6825396825397, 39.6825396825397, 20.6349206349206, 20.6349206349206, 74.6031746031746, 87.3015873015873, 60.3174603174603, 71.4285714285714,
    46.031746031746, 52.3809523809524, 30.1587301587302, 34.9206349206349, 15.8730158730159, 17.4603174603175, 50.7936507936508, 74.6031746031746,
    41.2698412698413, 60.3174603174603, 30.1587301587302, 46.031746031746, 20.6349206349206, 30.1587301587302, 11.1111111111111, 15.8730158730159,
    25.3968253968254, 61.9047619047619, 20.6349206349206, 50.7936507936508, 15.8730158730159, 38.0952380952381, 9.52380952380952, 25.3968253968254,
    4.76190476190476, 12.6984126984127, 0, 50.7936507936508, 0, 41.2698412698413, 0, 30.1587301587302,
    0, 20.6349206349206, 0, 11.1111111111111, 0, 50.7936507936508, 0, 41.2698412698413,
    0, 30.1587301587302, 0, 20.6349206349206, 0, 11.1111111111111, 0, 50.7936507936508,
    0, 41.2698412698413, 0, 30.1587301587302, 0, 20.6349206349206, 0, 11.1111111111111,
    0, 50.7936507936508, 0, 41.2698412698413, 0, 30.1587301587302, 0, 20.6349206349206,
    0, 11.1111111111111, 0, 50.7936507936508, 0, 41.2698412698413, 0, 30.1587301587302,
    0, 20.6349206349206, 0, 11.1111111111111, 0, 50.7936507936508, 0, 41.2698412698413,
    0, 30.1587301587302, 0, 20.6349206349206, 0, 11.1111111111111, 0, 50.7936507936508,
    0, 41.2698412698413, 0, 30.1587301587302, 0, 20.6349206349206, 0, 11.1111111111111,
    0, 50.7936507936508, 0, 41.2698412698413, 0, 30.1587301587302, 0, 20.6349206349206,
    0, 11.1111111111111, 28.5714285714286, 42.8571428571429, 57.1428571428571, 71.4285714285714, 85.7142857142857, 100,
};

static const double int_color_blue[256] = {
    0, 0, 0, 0, 100, 100, 100, 100,
    33.3333333333333, 66.6666666666667, 0, 50.7936507936508, 0, 41.2698412698413, 0, 30.1587301587302,
    0, 20.6349206349206, 0, 11.1111111111111, 0, 50.7936507936508, 0, 41.2698412698413,
    0, 30.1587301587302, 0, 20.6349206349206, 0, 11.1111111111111, 0, 50.7936507936508,
    0, 41.2698412698413, 0, 30.1587301587302, 0, 20.6349206349206, 0, 11.1111111111111,
    0, 50.7936507936508, 0, 41.2698412698413, 0, 30.1587301587302, 0, 20.6349206349206,
    0, 11.1111111111111, 0, 50.7936507936508, 0, 41.2698412698413, 0, 30.1587301587302,
    0, 20.6349206349206, 0, 11.1111111111111, 0, 50.7936507936508, 0, 41.2698412698413,
    0, 30.1587301587302, 0, 20.6349206349206, 0, 11.1111111111111, 0, 50.7936507936508,
    0, 41.2698412698413, 0, 30.1587301587302, 0, 20.6349206349206, 0, 11.1111111111111,
    0, 50.7936507936508, 0, 41.2698412698413, 0, 30.1587301587302, 0, 20.6349206349206,
    0, 11.1111111111111, 0, 50.7936507936508, 0, 41.2698412698413, 0, 30.1587301587302,
    0, 20.6349206349206, 0, 11.1111111111111, 25.3968253968254, 61.9047619047619, 20.6349206349206, 50.7936507936508,
    15.8730158730159, 38.0952380952381, 9.52380952380952, 25.3968253968254, 4.76190476190476, 12.6984126984127, 50.7936507936508, 74.6031746031746,
    41.2698412698413, 60.3174603174603, 30.1587301587302, 46.031746031746, 20.6349206349206, 30.1587301587302, 11.1111111111111, 15.8730158730159,
    74.6031746031746, 87.3015873015873, 60.3174603174603, 71.4285714285714, 46.031746031746, 52.3809523809524, 30.1587301587302, 34.9206349206349,
    15.8730158730159, 17.4603174603175, 100, 100, 80.9523809523809, 80.9523809523809, 60.3174603174603, 60.3174603174603,
    39.6825396825397, 39.6825396825397, 20.6349206349206, 20.6349206349206, 100, 100, 80.9523809523809, 80.9523809523809,
    60.3174603174603, 60.3174603174603, 39.6825396825397, 39.6825396825397, 20.6349206349206, 20.6349206349206, 100, 100,
    80.9523809523809, 80.9523809523809, 60.3174603174603, 60.3174603174603, 39.6825396825397, 39.6825396825397, 20.6349206349206, 20.6349206349206,
    100, 100, 80.9523809523809, 80.9523809523809, 60.3174603174603, 60.3174603174603, 39.6825396825397, 39.6825396825397,
    20.6349206349206, 20.6349206349206, 100, 100, 80.9523809523809, 80.9523809523809, 60.3174603174603, 60.3174603174603,
    39.6825396825397, 39.6825396825397, 20.6349206349206, 20.6349206349206, 100, 100, 80.9523809523809, 80.9523809523809,
    60.3174603174603, 60.3174603174603, 39.6825396825397, 39.6825396825397, 20.6349206349206, 20.6349206349206, 100, 100,
    80.9523809523809, 80.9523809523809, 60.3174603174603, 60.3174603174603, 39.6825396825397, 39.6825396825397, 20.6349206349206, 20.6349206349206,
    100, 100, 80.9523809523809, 80.9523809523809, 60.3174603174603, 60.3174603174603, 39.6825396825397, 39.6825396825397,
    20.6349206349206, 20.6349206349206, 100, 100, 80.9523809523809, 80.9523809523809, 60.3174603174603, 60.3174603174603,
    39.6825396825397, 39.6825396825397, 20.6349206349206, 20.6349206349206, 74.6031746031746, 87.3015873015873, 60.3174603174603, 71.4285714285714,
    46.031746031746, 52.3809523809524, 30.1587301587302, 34.9206349206349, 15.8730158730159, 17.4603174603175, 50.7936507936508, 74.6031746031746,
    41.2698412698413, 60.3174603174603, 30.1587301587302, 46.031746031746, 20.6349206349206, 30.1587301587302, 11.1111111111111, 15.8730158730159,
    25.3968253968254, 61.9047619047619, 20.6349206349206, 50.7936507936508, 15.8730158730159, 38.0952380952381, 9.52380952380952, 25.3968253968254,
    4.76190476190476, 12.6984126984127, 28.5714285714286, 42.8571428571429, 57.1428571428571, 71.4285714285714, 85.7142857142857, 100,
};

} // namespace

void GetIntColor(int number, unsigned int& red, unsigned int& green, unsigned int& blue)
{
    // Negative numbers wrap into the palette the same way as large ones.
    int i = number % 256;
    // The remainder of a negative number is zero or negative in C++: -1 gives -1 and becomes 255,
    // -256 gives 0 and needs no correction. The index thus lies between 0 and 255.
    if (i < 0)
        i += 256;
    // Turns the percentage into an 8-bit channel value; the cast drops the fraction and does not
    // round. Number 267 wraps to entry 11, whose green of 50.79 per cent gives 129.52 and hence
    // 129.
    red = static_cast<unsigned int>(2.55 * int_color_red[i]);
    green = static_cast<unsigned int>(2.55 * int_color_green[i]);
    blue = static_cast<unsigned int>(2.55 * int_color_blue[i]);
}
