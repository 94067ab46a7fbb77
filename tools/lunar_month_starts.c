/* Prints liblunar-date's first day of every lunar month, 1900 to early 2101, one line each:
 *   year month day  lunar-year lunar-month (a leading * for a leap month) month-name
 * For comparison with the astronomical computation: scripts/lunar_check.py check --library FILE.
 * Build: cc lunar_month_starts.c $(pkg-config --cflags --libs lunar-date-3.0 glib-2.0)
 * Run with LC_ALL=C so the library prints numbers. */
#include <lunar-date/lunar-date.h>
#include <stdio.h>
#include <string.h>

int main(void) {
    LunarDate* d = lunar_date_new();
    GDate* g = g_date_new_dmy(1, 1, 1900);
    GDate* end = g_date_new_dmy(28, 2, 2101);
    for (; g_date_compare(g, end) <= 0; g_date_add_days(g, 1)) {
        GError* e = NULL;
        lunar_date_set_solar_date(d, g_date_get_year(g), g_date_get_month(g), g_date_get_day(g), 0, &e);
        if (e) {
            /* the library's range ends in between; those days are not its months */
            g_error_free(e);
            continue;
        }
        char* ri = lunar_date_strftime(d, "%(ri)");
        if (strcmp(ri, "1") == 0) {
            char* s = lunar_date_strftime(d, "%(nian) %(yue) %(YUE)");
            printf("%d %d %d %s\n", g_date_get_year(g), g_date_get_month(g), g_date_get_day(g), s);
            g_free(s);
        }
        g_free(ri);
    }
    g_date_free(end);
    g_date_free(g);
    lunar_date_free(d);
    return 0;
}
