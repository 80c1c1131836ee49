#pragma once

class SearchPanel;
class LostDemandWindow;
class TformMain;

// Puts the record of lost demand into the program: every search of the panel is recorded under the
// logged-in user, the window "Неудовлетворенный спрос" opens from the reports menu, and the settings
// option for look-alike letters is kept in the configuration and handed to the panel. Returns the window.
LostDemandWindow *installLostDemand(TformMain &main, SearchPanel &search);
