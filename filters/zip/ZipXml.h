// Package members read straight into XML trees, for the DOCX and
// OpenDocument readers and the format detection.
#pragma once
#include <string_view>
#include <vector>

class TUnpackedZip;
class TXML;

// Reads one member and parses it; the tree's FileName is the listed path
// and the tree is appended to trees, whose owner releases it
// (ReleaseXmlTrees).  A member that is not listed, is empty, is damaged or
// holds no element gives the shared empty node (never released).  Elements
// nested too deep raise EBadInput.
TXML* ExtractXml(TUnpackedZip& zip, std::string_view listedPath, std::vector<TXML*>& trees);
