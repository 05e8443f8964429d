// What a program asks of the X server, seen from outside it: the server's
// RECORD extension copies each core request of the clients that connect
// after the recorder, which counts them per client and request type.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/record.h>

#include <map>
#include <string>

namespace x11test {

class RequestRecorder {
public:
    explicit RequestRecorder(const std::string& displayName);
    ~RequestRecorder();
    RequestRecorder(const RequestRecorder&) = delete;
    RequestRecorder& operator=(const RequestRecorder&) = delete;

    // Takes in what the server has recorded so far.
    void Update();
    // Stops recording once the server has handed over everything recorded
    // until now (for a client that has ended: all it ever sent).
    void Finish();

    // The requests with this major opcode from the client that made the
    // resource (a window of the program, say).
    int Count(XID resource, int opcode) const;
    // The colormap cells the client freed, over all its FreeColors requests.
    long FreedCells(XID resource) const;

private:
    struct ClientRequests {
        int byOpcode[256] = {};
        long freedCells = 0;
    };

    static void Intercept(XPointer self, XRecordInterceptData* data);
    const ClientRequests* Of(XID resource) const;

    Display* control_ = nullptr;
    Display* data_ = nullptr;
    XRecordContext context_ = 0;
    XID idBaseMask_ = 0;
    bool enabled_ = false;
    bool ended_ = false;
    std::map<XID, ClientRequests> clients_;  // by the client's resource id base
};

}  // namespace x11test
