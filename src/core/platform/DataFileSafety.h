#pragma once

// Whether the program may read and write a data file where it lies. Whoever may write the `Data`
// folder or a data file could put their own content or a link in its place, and a program run
// by root would then read what they chose (an item list that backs up another user's files) or
// replace the file a link points to. So, as ssh does with a key file, the program refuses a data
// file when:
// - the `Data` folder can be written by other users (group or others may write, by its mode);
// - a folder that a link leads the way through can be written by them, unless its sticky bit
//   keeps them from replacing the entry of ours that the way takes (as in /tmp);
// - the file itself can be written by other users;
// - the file, or a link on the way to it, is a link that neither this user nor root made.
// A link the user made to a file of their own, in folders only they may write, keeps working.

#include <QString>

// Why the data file `fileName` must not be used, with the command that mends it; empty when it
// is safe, and when nothing is there yet (the folder that will hold it is checked all the same).
QString DataFileDanger(const QString &fileName);

// The modes of a new data file and of a new `Data` folder (less the umask): writable by the owner
// alone whatever the umask, so that the check above never refuses the program's own files, and
// as private as a private umask makes them.
inline constexpr unsigned DataFileMode = 0644;
inline constexpr unsigned DataFolderMode = 0755;
