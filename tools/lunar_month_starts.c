#include <lunar-date/lunar-date.h>
#include <stdio.h>
#include <string.h>
/* prints: y m d lunarYear lunarMonth isLeap  for every first day of a lunar month */
int main(){ LunarDate*d=lunar_date_new();
 GDate *g=g_date_new_dmy(1,1,1900); GDate *end=g_date_new_dmy(28,2,2101);
 while(g_date_compare(g,end)<=0){ GError*e=NULL;
  lunar_date_set_solar_date(d,g_date_get_year(g),g_date_get_month(g),g_date_get_day(g),0,&e);
  if(e){ printf("ERR %d-%d-%d %s\n",g_date_get_year(g),g_date_get_month(g),g_date_get_day(g),e->message); g_error_free(e); g_date_add_days(g,1); continue;}
  char*ri=lunar_date_strftime(d,"%(ri)");
  if(strcmp(ri,"1")==0){ char*s=lunar_date_strftime(d,"%(nian) %(yue) %(YUE)");
    printf("%d %d %d %s\n",g_date_get_year(g),g_date_get_month(g),g_date_get_day(g),s); g_free(s);}
  g_free(ri); g_date_add_days(g,1);}
 return 0;}
