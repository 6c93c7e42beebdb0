/*
 * Keeps one shared flag word, zero until a caller sets bits.
 */
#include "document/files/pipeline/DocDispFlags.h"

uint16_t& DocDispFlags() {
  static uint16_t flags = 0;
  return flags;
}
