// The resources built into a program, as a resource compiler puts them into
// an executable: each a name and the bytes of its file. The program's build
// generates one source that defines a BuiltInResource per resource
// (winlite_add_resources in winlite/CMakeLists.txt); LoadIconA finds them here.
#pragma once

#include <cstddef>

namespace winlite::core {

enum class ResourceType {
    Icon,  // an .ico file
};

// Constructed at start-up by the generated source; lives as long as the program.
class BuiltInResource {
public:
    BuiltInResource(ResourceType type, const char* name, const unsigned char* bytes,
                    std::size_t size);
    BuiltInResource(const BuiltInResource&) = delete;
    BuiltInResource& operator=(const BuiltInResource&) = delete;
    ~BuiltInResource() = default;

    ResourceType type;
    const char* name;
    const unsigned char* bytes;
    std::size_t size;
    const BuiltInResource* next;
};

// The resource of this type and name (ignoring ASCII case, as resource
// names are), or null.
const BuiltInResource* FindResource(ResourceType type, const char* name);

}  // namespace winlite::core
