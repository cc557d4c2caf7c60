// Printing without a dialog through libcups: the queue's paper, margins and
// resolution, the job with its streamed PDF document, and the bounded wait
// for the job's end.
#include "cups_printer.h"

#include "utf16_text.h"

#include <cups/cups.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

namespace {

constexpr double kHmmPerInch = 2540.0;        // hundredths of a millimetre
constexpr int kConnectTimeoutMs = 30000;

CPaperSize A4Paper() { return CPaperSize{"iso_a4_210x297mm", 21000, 29700}; }

struct HttpCloser { void operator()(http_t* http) const { httpClose(http); } };
struct DestFreer { void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); } };
struct DestInfoFreer { void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); } };
struct IppFreer { void operator()(ipp_t* ipp) const { ippDelete(ipp); } };
using HttpPtr = std::unique_ptr<http_t, HttpCloser>;
using DestPtr = std::unique_ptr<cups_dest_t, DestFreer>;
using DestInfoPtr = std::unique_ptr<cups_dinfo_t, DestInfoFreer>;
using IppPtr = std::unique_ptr<ipp_t, IppFreer>;

// The queue and what the server says about it.
struct Destination {
    HttpPtr http;
    DestPtr dest;
    DestInfoPtr info;
};

// Why the last request of libcups failed, as the server or libcups put it.
std::string LastCupsError() {
    const char* text = cupsLastErrorString();
    return text && *text ? text : ippErrorString(cupsLastError());
}

int OpenDestination(const std::string& queue, Destination& out, std::string& reason) {
    out.http.reset(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                kConnectTimeoutMs, nullptr));
    if (!out.http) {
        const int error = errno;
        reason = std::string("the print server ") + cupsServer() + " cannot be reached: " + std::strerror(error);
        return PRINT_NO_PRINTER;
    }
    out.dest.reset(cupsGetNamedDest(out.http.get(), queue.empty() ? nullptr : queue.c_str(), nullptr));
    if (!out.dest) {
        reason = LastCupsError();
        return PRINT_NO_PRINTER;
    }
    out.info.reset(cupsCopyDestInfo(out.http.get(), out.dest.get()));
    if (!out.info) reason = LastCupsError();
    return out.info ? PRINT_OK : PRINT_NO_PRINTER;
}

int QueueResolutionDpi(Destination& d) {
    ipp_attribute_t* attr = cupsFindDestDefault(d.http.get(), d.dest.get(), d.info.get(), "printer-resolution");
    if (!attr || ippGetValueTag(attr) != IPP_TAG_RESOLUTION) return 0;
    int yres = 0;
    ipp_res_t units = IPP_RES_PER_INCH;
    ippGetResolution(attr, 0, &yres, &units);
    return units == IPP_RES_PER_CM ? int(std::lround(yres * 2.54)) : yres;
}

// The queue's own default paper (its media-default), with its margins.
// cupsGetDestMediaDefault is not used: without a "media" option on the
// destination it answers US Letter whatever the queue's default.
bool QueueDefaultMedia(Destination& d, cups_size_t& size) {
    ipp_attribute_t* attr = cupsFindDestDefault(d.http.get(), d.dest.get(), d.info.get(), "media");
    const char* name = attr ? ippGetString(attr, 0, nullptr) : nullptr;
    return name && cupsGetDestMediaByName(d.http.get(), d.dest.get(), d.info.get(), name, CUPS_MEDIA_FLAGS_DEFAULT,
                                          &size) &&
           size.width > 0 && size.length > 0;
}

int ResolveFrame(Destination& d, const CPrintJobSettings& settings, CPrintPageFrame& frame, std::string& media) {
    cups_size_t size{};
    CPaperSize paper;
    if (settings.paper) {
        paper = *settings.paper;
        // The queue's margins for that paper; none when it does not know the paper.
        if (!cupsGetDestMediaByName(d.http.get(), d.dest.get(), d.info.get(), paper.media.c_str(),
                                    CUPS_MEDIA_FLAGS_DEFAULT, &size))
            size = cups_size_t{};
    } else if (QueueDefaultMedia(d, size)) {
        paper = CPaperSize{size.media, size.width, size.length};
    } else {
        paper = A4Paper();
        size = cups_size_t{};
    }
    if (paper.widthHmm <= 0 || paper.lengthHmm <= 0) return PRINT_BAD_SETTINGS;
    media = paper.media;

    int dpi = settings.yResolutionDpi > 0 ? settings.yResolutionDpi : QueueResolutionDpi(d);
    if (dpi <= 0) dpi = CUPS_DEFAULT_RESOLUTION_DPI;

    // Hundredths of a millimetre on the paper as the printout sees it: a
    // landscape page is the portrait one turned a quarter counter-clockwise.
    double width = paper.widthHmm, length = paper.lengthHmm;
    double left = size.left, top = size.top, right = size.right, bottom = size.bottom;
    if (settings.orientation == CPrintOrientation::Landscape) {
        std::swap(width, length);
        const double portraitLeft = left;
        left = top;
        top = right;
        right = bottom;
        bottom = portraitLeft;
    }
    const double toPt = 72.0 / kHmmPerInch;
    frame.paperWidthPt = width * toPt;
    frame.paperHeightPt = length * toPt;
    frame.printableLeftPt = left * toPt;
    frame.printableTopPt = top * toPt;
    frame.printableWidth = int((width - left - right) * dpi / kHmmPerInch);
    frame.printableHeight = int((length - top - bottom) * dpi / kHmmPerInch);
    frame.resolutionDpi = dpi;
    return frame.printableWidth > 0 && frame.printableHeight > 0 ? PRINT_OK : PRINT_BAD_SETTINGS;
}

// The job's state (IPP job-state, 3 pending to 9 completed); 0 when the server
// does not say. message receives the server's job-state-message when it gives one.
int JobState(http_t* http, int jobId, std::string& message) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/jobs/%d", jobId);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    static const char* const kAttributes[] = {"job-state", "job-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, kAttributes);
    const IppPtr response(cupsDoRequest(http, request, "/"));  // frees the request
    ipp_attribute_t* state = response ? ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM) : nullptr;
    ipp_attribute_t* text = response ? ippFindAttribute(response.get(), "job-state-message", IPP_TAG_TEXT) : nullptr;
    if (const char* said = text ? ippGetString(text, 0, nullptr) : nullptr; said && *said) message = said;
    return state ? ippGetInteger(state, 0) : 0;
}

// Polls until the job has ended (stopped, cancelled, aborted or completed) or
// waitMs passed; reason receives the server's word on a job that did not complete.
int WaitForJob(http_t* http, int jobId, int waitMs, std::string& reason) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(waitMs, 0));
    auto pause = std::chrono::milliseconds(5);
    for (;;) {
        const int state = JobState(http, jobId, reason);
        if (state == IPP_JSTATE_COMPLETED) return PRINT_OK;
        if (state >= IPP_JSTATE_STOPPED) return PRINT_JOB_FAILED;
        if (std::chrono::steady_clock::now() >= deadline) return PRINT_TIMEOUT;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(200));
    }
}

struct OptionsFreer {
    int count = 0;
    cups_option_t* options = nullptr;
    ~OptionsFreer() { cupsFreeOptions(count, options); }
};

// The job on settings' queue, its document and the wait for its end; reason
// receives the print system's word on a failure it explains.
int SubmitPages(const CPrintBitmapSource& pages, const CPrintJobSettings& settings, const std::string& title,
                int waitMs, std::string& reason) {
    // The job's name is an IPP name, which is UTF-8: a title from a file name
    // that is not shows in its display form.
    const std::string jobName = DisplayText(title);
    if (pages.count <= 0 || !pages.getPage) return PRINT_NO_PAGES;
    if (settings.copies < 1 || settings.copies > 32767) return PRINT_BAD_SETTINGS;
    Destination d;
    if (const int rc = OpenDestination(settings.queue, d, reason); rc != PRINT_OK) return rc;
    CPrintPageFrame frame;
    std::string media;
    if (const int rc = ResolveFrame(d, settings, frame, media); rc != PRINT_OK) return rc;

    // Orientation travels in the document's page shape, so the job does not ask for it again.
    OptionsFreer opts;
    opts.count = cupsAddOption("media", media.c_str(), opts.count, &opts.options);
    opts.count = cupsAddIntegerOption("copies", settings.copies, opts.count, &opts.options);
    if (settings.copies > 1)
        opts.count = cupsAddOption("multiple-document-handling",
                                   settings.collate ? "separate-documents-collated-copies"
                                                    : "separate-documents-uncollated-copies",
                                   opts.count, &opts.options);
    int jobId = 0;
    if (cupsCreateDestJob(d.http.get(), d.dest.get(), d.info.get(), &jobId, jobName.c_str(), opts.count,
                          opts.options) > IPP_STATUS_OK_EVENTS_COMPLETE || jobId <= 0) {
        reason = LastCupsError();
        return PRINT_SUBMIT_FAILED;
    }
    if (cupsStartDestDocument(d.http.get(), d.dest.get(), d.info.get(), jobId, jobName.c_str(), CUPS_FORMAT_PDF, 0,
                              nullptr, 1) != HTTP_STATUS_CONTINUE) {
        reason = LastCupsError();
        cupsCancelDestJob(d.http.get(), d.dest.get(), jobId);
        return PRINT_SUBMIT_FAILED;
    }
    const int written = WritePrintDocument(pages, frame, [&](const uint8_t* data, size_t size) {
        return cupsWriteRequestData(d.http.get(), reinterpret_cast<const char*>(data), size) == HTTP_STATUS_CONTINUE;
    });
    if (written != PRINT_OK) {
        // Half a document must not print: the job goes before its document is
        // complete (over a second connection, the first one is busy sending),
        // then the unfinished request is dropped with its connection.
        const HttpPtr other(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                         kConnectTimeoutMs, nullptr));
        if (other) cupsCancelDestJob(other.get(), d.dest.get(), jobId);
        return written;
    }
    if (cupsFinishDestDocument(d.http.get(), d.dest.get(), d.info.get()) > IPP_STATUS_OK_EVENTS_COMPLETE) {
        reason = LastCupsError();
        return PRINT_SUBMIT_FAILED;
    }
    return WaitForJob(d.http.get(), jobId, waitMs, reason);
}

}  // namespace

int ResolveCupsPageFrame(const CPrintJobSettings& settings, CPrintPageFrame& frame, std::string& media) {
    Destination d;
    std::string reason;
    const int rc = OpenDestination(settings.queue, d, reason);
    return rc == PRINT_OK ? ResolveFrame(d, settings, frame, media) : rc;
}

int PrintPagesToCups(const CPrintBitmapSource& pages, const CPrintJobSettings& settings, const std::string& title,
                     int waitMs, std::string* reason) {
    std::string why;
    const int result = SubmitPages(pages, settings, title, waitMs, why);
    if (reason) *reason = result == PRINT_OK ? std::string() : why;
    return result;
}

std::vector<std::string> ListCupsQueues(std::string* defaultQueue) {
    std::vector<std::string> names;
    const HttpPtr http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                    kConnectTimeoutMs, nullptr));
    if (!http) return names;
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(http.get(), &dests);
    for (int i = 0; i < count; ++i) {
        if (dests[i].instance) continue;
        names.emplace_back(dests[i].name);
        if (dests[i].is_default && defaultQueue) *defaultQueue = dests[i].name;
    }
    cupsFreeDests(count, dests);
    return names;
}
