// The outputs: their modes and integer scales from wl_output, their logical
// sizes from xdg-output, and the scale in 120ths that the two give.
#include <wayland-client.h>

#include <algorithm>

#include "wayland/display.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace winlite::wayland {
namespace {

// Asking for no more than version 2 and no less than the compositor offers: the scale and done
// events arrive from version 2 on.
constexpr std::uint32_t kOutputVersion = 2;     // scale and done
constexpr std::uint32_t kXdgOutputVersion = 3;  // done comes with wl_output's

void OutputGeometry(void* /*data*/, wl_output* /*output*/, int32_t /*x*/, int32_t /*y*/,
                    int32_t /*physicalWidth*/, int32_t /*physicalHeight*/, int32_t /*subpixel*/,
                    const char* /*make*/, const char* /*model*/, int32_t /*transform*/)
{
}

// Only the current mode is kept, in device pixels; other modes the output lists are passed over.
void OutputMode(void* data, wl_output* /*output*/, uint32_t flags, int32_t width, int32_t height,
                int32_t /*refresh*/)
{
    if ((flags & WL_OUTPUT_MODE_CURRENT) != 0) {
        auto* output = static_cast<Output*>(data);
        output->width = width;
        output->height = height;
    }
}

// Until done, the output counts as half described and FirstOutput skips it.
void OutputDone(void* data, wl_output* /*output*/)
{
    static_cast<Output*>(data)->done = true;
    // A scale or size may have changed under a window.
    UpdateScales();
}

// A factor of zero or less is taken as 1, so that ScaleOf never gives 0.
void OutputScale(void* data, wl_output* /*output*/, int32_t factor)
{
    static_cast<Output*>(data)->scale = factor > 0 ? factor : 1;
}

void OutputText(void* /*data*/, wl_output* /*output*/, const char* /*text*/)
{
}

// The last two slots take one empty handler for the name and the description.
const wl_output_listener kOutputListener = {OutputGeometry, OutputMode, OutputDone, OutputScale,
                                            OutputText, OutputText};

void LogicalPosition(void* /*data*/, zxdg_output_v1* /*output*/, int32_t /*x*/, int32_t /*y*/)
{
}

// The size in logical pixels, which ScaleOf compares with the mode's size to find a fractional
// scale.
void LogicalSize(void* data, zxdg_output_v1* /*output*/, int32_t width, int32_t height)
{
    auto* output = static_cast<Output*>(data);
    output->logicalWidth = width;
    output->logicalHeight = height;
}

// Before version 3 xdg-output ends its own description.
void LogicalDone(void* /*data*/, zxdg_output_v1* /*output*/)
{
    UpdateScales();
}

void LogicalText(void* /*data*/, zxdg_output_v1* /*output*/, const char* /*text*/)
{
}

const zxdg_output_v1_listener kXdgOutputListener = {LogicalPosition, LogicalSize, LogicalDone,
                                                    LogicalText, LogicalText};

// An xdg_output is asked for at most once per output, and only once the manager is bound;
// DescribeOutputs calls this again for outputs bound before the manager.
void Describe(Output& output)
{
    Connection& connection = TheConnection();
    if (connection.outputManager != nullptr && output.xdgOutput == nullptr) {
        output.xdgOutput =
            zxdg_output_manager_v1_get_xdg_output(connection.outputManager, output.output);
        zxdg_output_v1_add_listener(output.xdgOutput, &kXdgOutputListener, &output);
    }
}

// The xdg_output goes before the wl_output it describes; resetting the slot leaves output null,
// which marks it free for AddOutput.
void Release(Output& output)
{
    if (output.xdgOutput != nullptr) {
        zxdg_output_v1_destroy(output.xdgOutput);
    }
    wl_output_destroy(output.output);
    output = Output{};
}

}  // namespace

// The first in slot order that has sent done, or null before any has.
const Output* FirstOutput()
{
    for (const Output& output : TheConnection().outputs) {
        if (output.output != nullptr && output.done) {
            return &output;
        }
    }
    return nullptr;
}

Output* OutputOf(const wl_output* output)
{
    for (Output& candidate : TheConnection().outputs) {
        // A null output never matches, so a free slot is never returned.
        if (candidate.output == output && output != nullptr) {
            return &candidate;
        }
    }
    return nullptr;
}

// Takes the first free slot; when every slot is taken, the output is not bound.
void AddOutput(std::uint32_t name, std::uint32_t version)
{
    Connection& connection = TheConnection();
    for (Output& output : connection.outputs) {
        if (output.output == nullptr) {
            output = Output{};
            output.name = name;
            output.output = static_cast<wl_output*>(
                wl_registry_bind(connection.registry, name, &wl_output_interface,
                                 std::min(version, kOutputVersion)));
            wl_output_add_listener(output.output, &kOutputListener, &output);
            Describe(output);
            return;
        }
    }
}

void DescribeOutputs()
{
    for (Output& output : TheConnection().outputs) {
        if (output.output != nullptr) {
            Describe(output);
        }
    }
}

void RemoveOutput(std::uint32_t name)
{
    Connection& connection = TheConnection();
    for (Output& output : connection.outputs) {
        if (output.output != nullptr && output.name == name) {
            // Each window forgets the output before it is released, so that UpdateScale works out
            // the window's scale from the outputs it is still on.
            for (Window& window : connection.windows) {
                auto* end = window.outputs + window.outputCount;
                if (std::find(window.outputs, end, output.output) != end) {
                    window.outputCount =
                        static_cast<int>(std::remove(window.outputs, end, output.output) -
                                         window.outputs);
                    UpdateScale(window);
                }
            }
            Release(output);
        }
    }
}

void ReleaseOutputs()
{
    for (Output& output : TheConnection().outputs) {
        if (output.output != nullptr) {
            Release(output);
        }
    }
}

std::uint32_t XdgOutputVersion(std::uint32_t offered)
{
    return std::min(offered, kXdgOutputVersion);
}

// With a viewport and a logical size, device over logical in 120ths, rounded: 2560 wide over 2048
// gives (2560 × 120 + 1024) / 2048 = 150, that is 1.25. Otherwise the integer scale in 120ths: 2
// gives 240.
int ScaleOf(const Output& output)
{
    const Connection& connection = TheConnection();
    // The larger sides, so that a rotated output compares like with like.
    const int device = std::max(output.width, output.height);
    const int logical = std::max(output.logicalWidth, output.logicalHeight);
    if (connection.viewporter != nullptr && logical > 0 && device > 0) {
        // Adding half the divisor rounds to the nearest 120th; at least 1, so no window gets scale
        // 0.
        return std::max(1, (device * kScaleUnit + logical / 2) / logical);
    }
    return output.scale * kScaleUnit;
}

}  // namespace winlite::wayland
