#pragma once

// Attribute bits of a directory entry, with the values the searcher's masks were written for:
//   read-only  no write permission for the owner
//   hidden     the name starts with "."
//   system     anything that is neither a regular file nor a folder (FIFO, socket, device) and
//              every link whose target is missing
//   directory  a folder, or a link to one
//   archive    every regular file, or a link to one
//   folder link  a link to a folder (with the directory bit): a backup keeps it as a link
enum TFileAttribute : int {
    faReadOnly = 1,
    faHidden = 2,
    faSysFile = 4,
    faDirectory = 16,
    faArchive = 32,
    faAnyFile = 511,
    faFolderLink = 1024,
};
