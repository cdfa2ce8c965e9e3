// Bounded whole-file reading and durable whole-file writing.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace services {

// The whole content of the regular file at `path` (a link to one is
// followed), or the operating-system error that stopped the read (a missing
// file is std::errc::no_such_file_or_directory). Anything but a regular file
// is refused without waiting on it: a folder is is_a_directory, a FIFO, a
// socket or a device is invalid_argument. More than `max_bytes` is
// file_too_large, and no more than that is ever held in memory.
std::expected<std::string, std::error_code> read_file(const std::filesystem::path& path,
                                                      std::size_t max_bytes);

// Writes `bytes` to a new file at `path`, flushes it to the disk and closes it.
// Whatever file or link stands at `path` is removed first and the file is
// created exclusively, so that a planted link cannot redirect the write; a
// folder there is an error. (Windows reuses a plain file there, emptied: it
// keeps a removed file's name taken while another program holds it open.) The
// error is the text of the first failing step; a write that the system accepts
// with zero bytes is "failed to write whole buffer". A file that could not be
// written whole is removed again.
// On POSIX the new file has the permission bits of the regular file that
// `permissions_from` names (through a link), the file it is to replace, and
// always its owner's read and write, before a byte is written: a private file
// stays private, not readable by others even for a moment, and its owner can
// always read back what was written. Where that names no regular file (or is
// empty) it has the default of new files. Windows files take their access from
// the folder, and there `permissions_from` is not looked at.
std::expected<void, std::string> write_new_file_synced(const std::filesystem::path& path,
                                                       std::string_view bytes,
                                                       const std::filesystem::path& permissions_from);

// Copies the bytes of the regular file `from` (not through a link) to a new file
// `to`, created exclusively with the same permission bits and its owner's read
// and write (set before a byte is written), flushed to the disk and closed. The
// error is the text of the first failing step; nothing is left at `to` then.
std::expected<void, std::string> copy_file_synced(const std::filesystem::path& from,
                                                  const std::filesystem::path& to);

// Adds the owner's read and write to the permission bits of the file at `path`
// (POSIX; not through a link), as the two calls above give their new files: a
// second name of a file that its owner could not read becomes readable. Only
// the owner may change them, so for another user's file nothing changes, and
// neither does anything on Windows.
void let_owner_read_and_write(const std::filesystem::path& path);

// Flushes the names in `folder` to the disk, so that a file or folder just
// created, linked or renamed there keeps its name after a power cut (POSIX:
// fsync of the folder). As careful writers do, a folder that cannot be opened
// (its owner may enter it but not list it) or flushed (a file system that
// answers EINVAL or ENOTSUP) is left as it is: that says nothing about the
// file just written, and there is nothing more that could be done for it. On
// Windows it does nothing: replace_file writes its rename through itself, and
// the rest is left to the file system.
void flush_folder(const std::filesystem::path& folder);

// Creates `folder` with every missing folder above it, and flushes the parent
// of each folder it made, so that the whole chain of new names survives a
// power cut. A folder that exists already is fine; the error is the text of
// the failed creation.
std::expected<void, std::string> create_folders_synced(const std::filesystem::path& folder);

// Removes the file or link at `path`, never a folder. Nothing there, or
// something that cannot be removed, is left as it is.
void remove_file(const std::filesystem::path& path);

// Renames `from` to `to`, replacing a file that `to` names, in one step: a
// reader sees either the old file or the new one. The rename is written
// through to the disk before it returns (POSIX: the folder is flushed, as
// flush_folder can). The error is the rename's text, and it means that `to` is
// as it was.
std::expected<void, std::string> replace_file(const std::filesystem::path& from,
                                              const std::filesystem::path& to);

// The id of this process, as used in names of temporary files.
unsigned long current_process_id();

}  // namespace services
