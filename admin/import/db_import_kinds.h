#pragma once

// The kinds of source the database import recognises, in the order of their stored values.

namespace zv {

enum TzeimpSourceFileType {
    sftNone,     // file name without extension
    sftZeExc,    // archive exchange package (".zeexc")
    sftADB,      // saved dataset file (".adb")
    sftRIR,      // own archive, MS Access (".rir")
    sftZESL,     // own archive, SQLite (".zesl")
    sftZEEN,     // own archive, encrypted SQLite (".zeen")
    sftZECS,     // access file of a server archive (".zecs")
    sftAccess,   // MS Access database (".accdb", ".mdb")
    sftTKS,      // ".tks": refused
    sftELO,      // ELOoffice archive (".mdb")
    sftR2F,      // Rack2-Filer Smart storage ("rk_storage.xml")
    sftAdoCSV,   // text file through the system's text driver
    sftZeCSV,    // text file through the internal reader
    sftQDR,      // database of the web-capture program Quendra (".qdr")
    sftACT,      // ACT! contact database (".pad", contact destination only)
    sftUnknown   // anything else
};

}  // namespace zv
