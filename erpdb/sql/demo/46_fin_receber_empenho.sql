-- Every listed title receivable has a commitment: the demo titles take the revenue commitment 6.
UPDATE KOLVA_FIN.TITULO_RECEBER SET CODIGO_EMPENHO = 6 WHERE CODIGO_EMPENHO IS NULL;
