#pragma once
// The file system layer the settings store opens its database through.
//
// SQLite's own Unix layer locks with POSIX record locks, which belong to the
// process: any close of the database file by the same process (a file
// dialog reading it for its icon is enough) drops them all, and another copy
// of the program then takes itself for the file's only user. This layer
// does the same I/O but takes SQLite's locks as open-file-description locks
// on a descriptor of its own, which only that descriptor's close releases.
// They still conflict with POSIX locks, so a plain SQLite process (the
// sqlite3 shell, an older copy of the program) and this one keep out of each
// other's way. It has no shared memory, so the store uses a rollback journal.

namespace zkl {

// The registered layer's name for sqlite3_open_v2; nullptr when it could
// not be registered (no Unix layer in this SQLite).
const char* StoreVfsName();

} // namespace zkl
