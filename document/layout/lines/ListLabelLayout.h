// List labels laid out on their paragraphs: after the numbering pass of the
// model, every label paragraph whose text or indents changed is broken into
// its line, a centred or right-aligned number is moved left of the
// first-line indent, and the owning paragraph is broken again so that its
// first line starts behind the label.
#pragma once

class TDoc;
class TAutoListPar;

// Renumbers the document's lists when the labels are out of date, then lays
// out the labels that changed.
void UpdateListLabels(TDoc& doc);
// Lays out one label and aligns its number.
void LayOutListLabel(TAutoListPar& label);
