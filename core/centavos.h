#pragma once
// Money in cents as the database keeps it.

// An amount rounded to cents half away from zero by its decimal value, as the database rounds it
// (1,005 is 1,01, never the 1,00 that binary arithmetic gives).
double ArredondaCentavos(double valor);
