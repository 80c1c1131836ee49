#pragma once

class BasketPanel;
class SearchPanel;
class TformBuh;
class TformMain;

// Puts barcodes into the program: a scan anywhere in the main window finds the part as a typed search
// would and puts it into the basket (one more when it is there), an unknown code says so in the status
// bar and joins the lost demand; the price grid's menu opens "Штрихкоды" and prints a label of the
// row; a scan in the incoming invoice window counts one unit onto the current invoice. The pause
// between keys that still counts as a scanner is the setting ScanKeyGapMs (milliseconds).
void installBarcodes(TformMain &main, SearchPanel &search, BasketPanel *basket, TformBuh *invoices);
