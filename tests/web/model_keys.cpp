// The model's key table for the browser tests, which run in node: every key
// the program binds, as its virtual-key code, with the command it gives and,
// for a colour, the digit.
//   model_keys OUTPUT.json
#include <cstddef>
#include <cstdio>
#include <vector>

#include "model.h"

namespace {

const char* NameOf(model::Command command)
{
    switch (command) {
    case model::Command::Nothing: return "Nothing";
    case model::Command::RingUp: return "RingUp";
    case model::Command::RingDown: return "RingDown";
    case model::Command::WheelUp: return "WheelUp";
    case model::Command::WheelDown: return "WheelDown";
    case model::Command::PenUpCoarse: return "PenUpCoarse";
    case model::Command::PenDownCoarse: return "PenDownCoarse";
    case model::Command::PenUpFine: return "PenUpFine";
    case model::Command::PenDownFine: return "PenDownFine";
    case model::Command::Colour: return "Colour";
    case model::Command::Quit: return "Quit";
    }
    return "?";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: model_keys OUTPUT.json\n");
        return 64;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "[\n");
    const std::vector<model::Binding>& bindings = model::Bindings();
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        const model::Binding& binding = bindings[i];
        std::fprintf(out, "  {\"key\": %u, \"command\": \"%s\"", binding.virtualKey,
                     NameOf(binding.command));
        if (binding.command == model::Command::Colour) {
            std::fprintf(out, ", \"digit\": %d", binding.digit);
        }
        std::fprintf(out, "}%s\n", i + 1 < bindings.size() ? "," : "");
    }
    std::fprintf(out, "]\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
