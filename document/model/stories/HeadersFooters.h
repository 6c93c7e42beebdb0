// Headers and footers: every section has six container slots.  A container
// is a field of kind 5 around its text in the header and footer story; a
// section whose slot is empty shows the container of the nearest earlier
// section that has one ("Same as Previous").
#pragma once
#include <cstdint>

struct TPageParams;

// The slots of a section's containers.  hfHeader and hfFooter serve odd
// pages, and every page when odd and even pages do not differ.
constexpr int hfEvenHeader = 0, hfHeader = 1, hfEvenFooter = 2, hfFooter = 3, hfFirstHeader = 4, hfFirstFooter = 5;

inline bool IsHeaderSlot(int slot) { return slot == hfEvenHeader || slot == hfHeader || slot == hfFirstHeader; }
// The built-in style of a slot's text: 31 "Header" or 32 "Footer".
inline int SlotStyleId(int slot) { return IsHeaderSlot(slot) ? 31 : 32; }

// The slot a page shows for its header (or footer): the first-page slot on
// the first page of a section with a different first page; the even slot
// on pages whose number (page index + 1) is even when odd and even pages
// differ; the plain slot otherwise.
int PageHeaderFooterSlot(const TPageParams& params, bool firstPageOfSection, int32_t pageIndex, bool footer);
