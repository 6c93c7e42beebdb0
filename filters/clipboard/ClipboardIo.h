// The clipboard's reading and writing of documents (the editing layer's
// TClipDocumentIo): the open and save pipelines with the readers and
// writers the filters register, HTML included.
#pragma once

// Registers the implementation with the editing layer.
void InstallClipboardIo();
