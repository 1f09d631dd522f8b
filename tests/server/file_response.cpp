/*
 * Serves a file or an in-memory byte array as an HTTP answer for the download routes. serveContent
 * sets Content-Disposition, Etag and Last-Modified and answers 304 for matching conditional
 * headers. It then turns Range into a single 206 slice or a 416 and hands the body to setProvider.
 * setProvider streams the body in pieces from a shared BodySource, applying the request's fault
 * plan and the server's speed caps. applyBodyFaults moves a body that another handler already set
 * onto the same path, so body faults reach those replies too.
 */
#include "file_response.h"

#include "wire_format.h"

#include <QFile>

#include <algorithm>
#include <memory>
#include <variant>

namespace qovtest::detail {

namespace {

// This is the largest piece the sized provider reads and writes per call: 256 KiB.
constexpr qint64 kChunk = 256 * 1024;

struct ByteRange
{
    qint64 start = 0;
    qint64 length = 0;
};

enum class RangeError { Invalid, NoOverlap };

// Go's parseRange.
std::variant<QList<ByteRange>, RangeError> parseRange(const QByteArray &header, qint64 size)
{
    // Any unit other than "bytes=" is Invalid; a list of only empty parts such as "bytes=," yields
    // no ranges and so the full body.
    if (!header.startsWith("bytes="))
        return RangeError::Invalid;
    QList<ByteRange> ranges;
    bool noOverlap = false;
    for (QByteArray part : header.mid(6).split(',')) {
        part = part.trimmed();
        if (part.isEmpty())
            continue;
        const qsizetype dash = part.indexOf('-');
        if (dash < 0)
            return RangeError::Invalid;
        const QByteArray first = part.left(dash).trimmed();
        const QByteArray last = part.mid(dash + 1).trimmed();
        bool ok = false;
        ByteRange range;
        // Suffix form "-N" takes the last N bytes, clamped to the size, so "-500" of 1000 bytes
        // gives start 500, length 500, and "-5000" gives the whole file.
        if (first.isEmpty()) {
            if (last.isEmpty() || last.startsWith('-'))
                return RangeError::Invalid;
            qint64 suffix = last.toLongLong(&ok);
            if (!ok || suffix < 0)
                return RangeError::Invalid;
            suffix = std::min(suffix, size);
            range.start = size - suffix;
            range.length = size - range.start;
        } else {
            const qint64 start = first.toLongLong(&ok);
            if (!ok || start < 0)
                return RangeError::Invalid;
            // A start past the end only skips that part; the whole header is NoOverlap only if no
            // part is left.
            if (start >= size) {
                noOverlap = true;
                continue;
            }
            range.start = start;
            if (last.isEmpty()) {
                range.length = size - start;
            } else {
                qint64 end = last.toLongLong(&ok);
                if (!ok || start > end)
                    return RangeError::Invalid;
                // The end is clamped, so "bytes=0-99" on a 50-byte file gives length 50.
                end = std::min(end, size - 1);
                range.length = end - start + 1;
            }
        }
        ranges.append(range);
    }
    if (noOverlap && ranges.isEmpty())
        return RangeError::NoOverlap;
    return ranges;
}

bool etagMatches(const QByteArray &list, const QByteArray &tag)
{
    for (QByteArray candidate : list.split(',')) {
        candidate = candidate.trimmed();
        // This is a weak comparison: "*", the tag itself, or the tag with a W/ prefix all match.
        if (candidate == "*" || candidate == tag || candidate == "W/" + tag)
            return true;
    }
    return false;
}

QByteArray disposition(const QString &name, bool openList)
{
    const QByteArray escaped = wire::pathEscape(name).toLatin1();
    // OpenList escapes both filename forms and writes "utf-8"; AList puts the raw UTF-8 name in
    // filename and writes "UTF-8" in filename*.
    if (openList)
        return "attachment; filename=\"" + escaped + "\"; filename*=utf-8''" + escaped;
    return "attachment; filename=\"" + name.toUtf8() + "\"; filename*=UTF-8''" + escaped;
}

// Where the bytes of a body come from, shared by the provider calls of one response.
struct BodySource
{
    // The file is opened on the first read and kept open for the later provider calls of the same
    // response.
    std::unique_ptr<QFile> file;
    QString localPath;
    QByteArray data;
    // This is the offset of the first body byte within the file or data; provider offsets are
    // added to it.
    qint64 base = 0;
    FaultPlan faults;
    // Set once the stall has happened, so a response stalls at most once.
    bool stalled = false;
    StopSignal *stopping = nullptr;
    std::atomic<int> *stalling = nullptr;
    BodyPace *pace = nullptr;
    BodyPace::Answer answer;

    /// Holds the piece back as long as the speed caps ask; false when the server stops.
    bool paced(qint64 bytes) { return pace->wait(answer, bytes, *stopping); }

    qint64 read(qint64 pos, char *buffer, qint64 count)
    {
        // An empty localPath means the bytes come from data, and a read at or past its end returns
        // -1.
        if (localPath.isEmpty()) {
            const qint64 n = std::min(count, qint64(data.size()) - pos);
            if (n <= 0)
                return -1;
            memcpy(buffer, data.constData() + pos, size_t(n));
            return n;
        }
        if (!file) {
            file = std::make_unique<QFile>(localPath);
            if (!file->open(QIODevice::ReadOnly))
                return -1;
        }
        if (!file->seek(pos))
            return -1;
        return file->read(buffer, count);
    }
};

// BodySource is shared because httplib keeps the provider lambda and calls it many times after
// this function has returned.
void setProvider(Exchange &ex, std::shared_ptr<BodySource> source, qint64 length, const QByteArray &contentType)
{
    source->faults = ex.faults;
    source->stopping = &ex.core.stopping;
    source->stalling = &ex.core.stalling;
    source->pace = &ex.core.pace;
    if (ex.faults.chunked) {
        // Like a proxy that streams: no length, the body in chunks of odd sizes (a JSON answer
        // a few bytes a chunk).
        ex.res.set_chunked_content_provider(
            contentType.toStdString(), [source, length](size_t offset, httplib::DataSink &sink) {
                const qint64 left = length - qint64(offset);
                if (left <= 0) {
                    sink.done();
                    return true;
                }
                // Bodies under 4096 bytes go out 7 bytes per chunk, so a 20-byte JSON is sent as
                // 7, 7 and 6; larger bodies go out in 7777-byte chunks.
                const qint64 chunk = length < 4096 ? 7 : 7777;
                QByteArray buffer(std::min(left, chunk), Qt::Uninitialized);
                const qint64 n = source->read(source->base + qint64(offset), buffer.data(), buffer.size());
                // A short read, a stop while pacing or a failed write ends the stream.
                return n > 0 && source->paced(n) && sink.write(buffer.constData(), size_t(n));
            });
        return;
    }
    ex.res.set_content_provider(size_t(length), contentType.toStdString(),
                                [source](size_t offset, size_t remaining, httplib::DataSink &sink) {
                                    // offset counts the body bytes already sent, not file
                                    // positions, so cutAfter and stallAfter are measured from the
                                    // start of this response body.
                                    const auto sent = qint64(offset);
                                    qint64 want = std::min(qint64(remaining), kChunk);
                                    const FaultPlan &faults = source->faults;
                                    if (faults.cutAfter >= 0) {
                                        // Pieces are trimmed so exactly cutAfter bytes go out, and
                                        // the next call aborts the response: with cutAfter 1000,
                                        // the first call sends 1000 bytes and the second returns
                                        // false.
                                        if (sent >= faults.cutAfter)
                                            return false;
                                        want = std::min(want, faults.cutAfter - sent);
                                    }
                                    if (faults.stallAfter >= 0 && !source->stalled) {
                                        // The stalling counter stays raised for the whole sleep,
                                        // and a false from sleep means the server is stopping,
                                        // which ends the response.
                                        if (sent >= faults.stallAfter) {
                                            source->stalled = true;
                                            ++*source->stalling;
                                            const bool goOn = source->stopping->sleep(faults.stallMs);
                                            --*source->stalling;
                                            if (!goOn)
                                                return false;
                                        } else {
                                            // The piece is trimmed so the stall begins exactly
                                            // after stallAfter bytes.
                                            want = std::min(want, faults.stallAfter - sent);
                                        }
                                    }
                                    QByteArray buffer(want, Qt::Uninitialized);
                                    const qint64 n = source->read(source->base + sent, buffer.data(), want);
                                    if (n <= 0 || !source->paced(n))
                                        return false;
                                    return sink.write(buffer.constData(), size_t(n));
                                });
}

void replyRangeError(Exchange &ex, const QByteArray &contentRange, const QByteArray &message, bool keepValidators)
{
    if (!contentRange.isEmpty())
        ex.setHeader("Content-Range", contentRange);
    // Unless asked to keep them, the validators that serveContent set are removed from the 416
    // reply.
    if (!keepValidators) {
        ex.removeHeader("Etag");
        ex.removeHeader("Last-Modified");
        ex.removeHeader("Cache-Control");
    }
    ex.setHeader("X-Content-Type-Options", "nosniff");
    ex.replyBody(416, message + '\n', "text/plain; charset=utf-8");
}

} // namespace

void serveContent(Exchange &ex, const Content &content, bool keepValidatorsOn416)
{
    // These headers are set before any check so that 304 and 416 replies carry them;
    // replyRangeError strips them again when asked.
    const QByteArray tag = wire::etag(content.mtimeSeconds, content.size);
    ex.setHeader("Content-Disposition", disposition(content.name, ex.core.isOpenList()));
    ex.setHeader("Etag", tag);
    if (content.mtimeSeconds > 0)
        ex.setHeader("Last-Modified", wire::httpDate(content.mtimeSeconds));

    const QByteArray ifNoneMatch = ex.header("If-None-Match");
    const auto ifModifiedSince = wire::parseHttpDate(ex.header("If-Modified-Since"));
    // If-None-Match, when present, decides alone and If-Modified-Since is ignored; a non-positive
    // mtime never counts as not modified by date.
    const bool notModified = !ifNoneMatch.isEmpty() ? etagMatches(ifNoneMatch, tag)
                                                    : (ifModifiedSince && content.mtimeSeconds > 0
                                                       && content.mtimeSeconds <= *ifModifiedSince);
    if (notModified) {
        // A 304 keeps the Etag but drops Last-Modified.
        ex.removeHeader("Last-Modified");
        ex.replyEmpty(304);
        return;
    }

    QByteArray range = ex.header("Range");
    const QByteArray ifRange = ex.header("If-Range");
    if (!range.isEmpty() && !ifRange.isEmpty()) {
        // A quoted If-Range is compared with the Etag and anything else is read as a date that
        // must equal the mtime exactly; a mismatch serves the full body with 200.
        const bool current =
            ifRange.startsWith('"') ? ifRange == tag : wire::parseHttpDate(ifRange) == content.mtimeSeconds;
        if (!current)
            range.clear();
    }
    if (ex.faults.ignoreRange)
        range.clear();
    // Every Range request then answers 416 with the fault's size in Content-Range, whatever range
    // was asked for.
    if (!range.isEmpty() && ex.faults.wrongRangeSize) {
        replyRangeError(ex, "bytes */" + QByteArray::number(*ex.faults.wrongRangeSize),
                        "invalid range: failed to overlap", keepValidatorsOn416);
        return;
    }
    // Clearing the range here also keeps the clamp below from ever seeing a size of 0.
    if (content.size == 0)
        range.clear(); // a range on an empty file is ignored

    const QByteArray contentType = content.contentType.isEmpty() ? wire::mimeType(content.name) : content.contentType;
    ByteRange selected{0, content.size};
    int status = 200;
    if (!range.isEmpty()) {
        const auto parsed = parseRange(range, content.size);
        if (const RangeError *error = std::get_if<RangeError>(&parsed)) {
            if (*error == RangeError::NoOverlap) {
                replyRangeError(ex, "bytes */" + QByteArray::number(content.size), "invalid range: failed to overlap",
                                keepValidatorsOn416);
            } else {
                replyRangeError(ex, {}, "invalid range", keepValidatorsOn416);
            }
            return;
        }
        const auto &ranges = std::get<QList<ByteRange>>(parsed);
        // Only a single range gives 206, while several ranges or none serve the whole body with
        // 200.
        if (ranges.size() == 1) {
            selected = ranges.first();
            if (ex.faults.rangeStart) {
                // A broken cache or proxy: a true Content-Range, but not the range asked for.
                selected.start = std::clamp<qint64>(*ex.faults.rangeStart, 0, content.size - 1);
                selected.length = content.size - selected.start;
            }
            status = 206;
            ex.setHeader("Content-Range", "bytes " + QByteArray::number(selected.start) + '-'
                                              + QByteArray::number(selected.start + selected.length - 1) + '/'
                                              + QByteArray::number(content.size));
        }
    }

    ex.setHeader("Accept-Ranges", "bytes");
    ex.res.status = status;
    // An empty selection is sent as an empty fixed body without a provider.
    if (selected.length == 0) {
        ex.res.set_content(std::string(), contentType.toStdString());
        return;
    }
    auto source = std::make_shared<BodySource>();
    source->localPath = content.localPath;
    source->data = content.data;
    source->base = selected.start;
    setProvider(ex, source, selected.length, contentType);
}

void applyBodyFaults(Exchange &ex)
{
    // Only a body that the fault plan touches, that is not empty and that is not already streamed
    // is moved into a provider.
    if (!ex.faults.touchesBody() || ex.res.body.empty() || ex.res.content_provider_)
        return;
    auto source = std::make_shared<BodySource>();
    source->data = QByteArray::fromStdString(ex.res.body);
    const QByteArray contentType = QByteArray::fromStdString(ex.res.get_header_value("Content-Type"));
    ex.res.body.clear();
    // The Content-Type header is removed because the provider sets it again from contentType.
    ex.removeHeader("Content-Type");
    setProvider(ex, source, source->data.size(), contentType);
}

} // namespace qovtest::detail
