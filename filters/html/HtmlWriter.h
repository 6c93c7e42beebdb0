// The HTML writer: a document as one HTML 5 page in UTF-8, or, for the
// clipboard, as a fragment between the "StartFragment" and "EndFragment"
// comments.  It writes the main text, then the footnotes and endnotes;
// paragraph and character formats as inline CSS against one common p rule;
// list labels as text; tables as HTML tables; pictures and horizontal
// rules as img and hr elements; characters of symbol fonts as small PNG
// pictures; links, bookmarks and notes as anchors.  Headers and footers
// are not written.
//
// Pictures go into a folder "<page name>_files" beside the page, each file
// created exclusively (an existing file is never overwritten); for a save
// to memory into a private temporary folder, referenced by file address.
// The units: HtmlWriter.cpp (page, paragraphs, runs, fields),
// HtmlFormatCss.cpp (formats as CSS, escaping), HtmlWriterObjects.cpp
// (tables, pictures, horizontal rules, symbol pictures).
#pragma once
#include <string>

class TWriterContext;

// Writes the context's document as HTML: 0 when written, 2 when an error
// stopped it.  A save whose flags hold sfFragment writes the clipboard
// fragment.
[[nodiscard]] int WriteHtml(TWriterContext& context);

// Registers the writer with the save pipeline for HTML (saving flag
// sfHtml).
void RegisterHtmlWriter();

// The address a link of the document points to in the page: a fragment
// ("#name") as it is; an address with the scheme http, https, mailto, ftp
// or file as it is; a web address without a scheme with "http://" in
// front, a mail address with "mailto:"; any other text without a scheme a file path, made absolute
// against the page's folder and then relative to the document's folder
// (when it has one).  An address with any other scheme ("javascript:",
// "data:", ...) gives an empty text: no link is written.
std::string HtmlLinkTarget(const std::string& address, const std::string& pageFolder,
                           const std::string& documentFolder);
