/*
 * Counts, per client, the core requests that the X server copies through its RECORD extension. The
 * constructor opens two connections, creates a context for the core opcodes of clients that
 * connect afterwards, and enables it asynchronously on the data connection. Update then hands the
 * data that has arrived to Intercept, which tallies it into clients_. Finish disables the context
 * and polls until the server's end-of-data arrives, so counts read after it cover everything
 * recorded. Count and FreedCells find the client by masking a resource id down to its id base.
 */
#include "record.h"

#include <X11/Xproto.h>

#include <stdexcept>

#include "session.h"

namespace x11test {
namespace {

constexpr int kFreeColorsHeaderUnits = 3;  // opcode and length, colormap, plane mask
// Core major opcodes run from 1 to 127; extension requests use 128 and up and fall outside the
// recorded range.
constexpr int kLastCoreRequest = 127;

}  // namespace

RequestRecorder::RequestRecorder(const std::string& displayName)
{
    control_ = XOpenDisplay(displayName.c_str());
    // data_ only receives the recording; control_ issues every other RECORD request, including the
    // disable that ends it.
    data_ = XOpenDisplay(displayName.c_str());
    int major = 0;
    int minor = 0;
    if (control_ == nullptr || data_ == nullptr ||
        XRecordQueryVersion(control_, &major, &minor) == 0) {
        throw std::runtime_error("the X server has no RECORD extension");
    }
    idBaseMask_ = XRecordIdBaseMask(control_);

    XRecordRange* range = XRecordAllocRange();
    range->core_requests.first = 1;
    range->core_requests.last = kLastCoreRequest;
    XRecordClientSpec clients = XRecordFutureClients;
    context_ = XRecordCreateContext(control_, 0, &clients, 1, &range, 1);
    XFree(range);
    // Makes sure the server has created the context before the other connection asks to enable it.
    XSync(control_, False);
    if (context_ == 0 || XRecordEnableContextAsync(data_, context_, Intercept,
                                                   reinterpret_cast<XPointer>(this)) == 0) {
        throw std::runtime_error("cannot record the X server's requests");
    }
    enabled_ = true;
}

RequestRecorder::~RequestRecorder()
{
    if (enabled_) {
        XRecordDisableContext(control_, context_);
        XSync(control_, False);
    }
    if (context_ != 0) {
        XRecordFreeContext(control_, context_);
    }
    if (data_ != nullptr) {
        XCloseDisplay(data_);
    }
    if (control_ != nullptr) {
        XCloseDisplay(control_);
    }
}

void RequestRecorder::Intercept(XPointer self, XRecordInterceptData* data)
{
    auto* recorder = reinterpret_cast<RequestRecorder*>(self);
    if (data->category == XRecordEndOfData) {
        // Arrives only after the context is disabled; Finish polls for it.
        recorder->ended_ = true;
    } else if (data->category == XRecordFromClient && data->data != nullptr &&
               data->data_len > 0) {
        // A client's entry is created by its first recorded request.
        ClientRequests& client = recorder->clients_[data->id_base];
        // Byte 0 of a request is its major opcode; as an unsigned byte it always indexes within
        // the 256 counters.
        const int opcode = data->data[0];
        ++client.byOpcode[opcode];
        if (opcode == X_FreeColors && data->data_len > kFreeColorsHeaderUnits) {
            // data_len counts 4-byte units and each unit after the header is one pixel, so a
            // request of 5 units frees 2 cells.
            client.freedCells += static_cast<long>(data->data_len) - kFreeColorsHeaderUnits;
        }
    }
    XRecordFreeData(data);
}

void RequestRecorder::Update()
{
    XRecordProcessReplies(data_);
}

void RequestRecorder::Finish()
{
    if (!enabled_) {
        return;
    }
    XRecordDisableContext(control_, context_);
    XSync(control_, False);
    enabled_ = false;
    if (!WaitUntil([this] {
            Update();
            return ended_;
        })) {
        throw std::runtime_error("the recording did not end");
    }
}

const RequestRecorder::ClientRequests* RequestRecorder::Of(XID resource) const
{
    // Any resource a client creates carries its id base in the masked bits, which is the key
    // Intercept stored.
    const auto found = clients_.find(resource & idBaseMask_);
    return found != clients_.end() ? &found->second : nullptr;
}

int RequestRecorder::Count(XID resource, int opcode) const
{
    const ClientRequests* client = Of(resource);
    return client != nullptr && opcode >= 0 && opcode < 256 ? client->byOpcode[opcode] : 0;
}

long RequestRecorder::FreedCells(XID resource) const
{
    const ClientRequests* client = Of(resource);
    return client != nullptr ? client->freedCells : 0;
}

}  // namespace x11test
