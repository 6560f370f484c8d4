#pragma once

#include <filesystem>

/** Shows `stand_in` in the place of the existing file `target` (a system program, say) for
    the object's life. It is a bind mount in the program's private mount namespace, so only
    this process and the children it starts see it; nothing is mounted when the program is not
    in a private namespace. */
class FileStandIn
{
public:
    FileStandIn (const std::filesystem::path& stand_in, const std::filesystem::path& target);
    ~FileStandIn();

    FileStandIn (const FileStandIn&) = delete;
    FileStandIn& operator= (const FileStandIn&) = delete;

    bool InPlace() const noexcept { return in_place; }

private:
    std::filesystem::path target;
    bool in_place = false;
};
