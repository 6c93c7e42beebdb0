// Steps of the idle handler and the timers that other code and the tests
// call on their own.
#pragma once

class TDoc;

// Paginates a few more pages of the document while the user rests (at most
// 50 ms a call, up to 1000 pages); nothing while the mouse selects in its
// window or once its pagination is complete.
void BackgroundLayoutStep(TDoc& doc);
