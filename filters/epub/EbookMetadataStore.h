// The eBook metadata kept between runs: one block per document (its path is
// the key) in the settings value "EbookMeta" of "LoadSave", and the key of
// the document last saved as an eBook ("Ebook_LastSavedDoc").
//
// A block is a run of records, one per field that is not empty, in the
// order of TEbookMetadata: a 3-byte tag ("TTL", "AUT", "SUB", "DSC",
// "PBL", "IDN", "CVR", "RHT", "PRC", "DAT", "CUS"), a 32-bit little-endian
// length in bytes and the UTF-16 text without terminator.  The stored value
// is the blocks one after another, each as a 32-bit length and the UTF-8
// key, then a 32-bit length and the block.
#pragma once
#include <map>
#include <string>
#include <string_view>

#include "filters/epub/EpubExport.h"

// The block of the metadata (empty fields left out).
std::string WriteEbookMetadataBlock(const TEbookMetadata& metadata);
// The fields a block gives: unknown tags are skipped; a record whose length
// runs past the end and everything after it are dropped.  False when the
// block was damaged (the fields read before the damage are kept).
bool ReadEbookMetadataBlock(std::string_view block, TEbookMetadata& metadata);

// The stored blocks by key.
std::map<std::string, std::string>& EbookMetadataList();
// The value "EbookMeta" of the list, and the list read from it (to the
// damage: what comes after a broken entry is dropped).
std::string WriteEbookMetadataList(const std::map<std::string, std::string>& list);
std::map<std::string, std::string> ReadEbookMetadataList(std::string_view value);

// Reads and writes the list with the "LoadSave" section (start-up)
// (with the converter's path, "EbookConverter").
void RegisterEbookMetadataSettings();
