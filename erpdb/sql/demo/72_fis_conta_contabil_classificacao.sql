-- The demo accounts' classification codes: the account's place in the chart.
UPDATE KOLVA_FIS.CONTA_CONTABIL SET CLASSIFICACAO = CONTA WHERE CLASSIFICACAO IS NULL;
